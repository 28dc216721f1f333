// The plaintext reader over a hostile record and a short, arbitrary content region. Input:
// FileSize (8 bytes), FileEncryptSize (8 bytes), an operation count (1 byte), that many
// operations of 9 bytes (kind, 64-bit argument), then the bytes of the content region,
// placed right after the node table area. Every answer is checked against the adapter's
// rules and every delivered byte against a plain decryption of the region.

#include "core/archive/ItemContentReader.h"
#include "core/crypto/KeyRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace arkelo;

namespace {

const QString Password = QStringLiteral("fuzz");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

int64_t take64(const uint8_t *&p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    p += 8;
    return static_cast<int64_t>(v);
}

// An archive of zeros up to the payload area, then the region bytes: 13.6 MB without
// holding them.
class RegionStream final : public Stream {
public:
    explicit RegionStream(std::vector<uint8_t> region) : m_region(std::move(region)) {}
    int64_t read(void *buffer, int64_t count) override
    {
        const int64_t n = std::clamp<int64_t>(size() - m_position, 0, std::max<int64_t>(count, 0));
        auto *out = static_cast<uint8_t *>(buffer);
        for (int64_t i = 0; i < n; ++i) {
            const int64_t at = m_position + i;
            out[i] = at < DataStartPosition ? 0 : m_region[static_cast<size_t>(at - DataStartPosition)];
        }
        m_position += n;
        return n;
    }
    int64_t write(const void *, int64_t) override { return 0; }
    int64_t position() const override { return m_position; }
    void setPosition(int64_t position) override { m_position = std::max<int64_t>(position, 0); }
    int64_t size() const override { return DataStartPosition + static_cast<int64_t>(m_region.size()); }
    void setSize(int64_t) override {}

private:
    std::vector<uint8_t> m_region;
    int64_t m_position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 17)
        return 0;
    const uint8_t *p = data;
    TFileInfo info = NewItemRecord(ItemKind::Other);
    info.FilePostion = DataStartPosition;
    info.FileSize = take64(p);
    info.FileEncryptSize = take64(p);
    const size_t operations = *p++;
    if (static_cast<size_t>(p - data) + operations * 9 > size)
        return 0;
    const uint8_t *ops = p;
    p += operations * 9;
    const std::vector<uint8_t> region(p, data + size);

    // What any read may deliver: the whole blocks present, decrypted, cut to FileSize.
    std::vector<uint8_t> plain(region.size() / 16 * 16);
    const TAESDecryptSchedule schedule = ExpandAesDecryptKey(MakeContentKey(Password.toStdU16String()));
    DecryptBlocksEcb(schedule, region.data(), plain.data(), plain.size() / 16);

    ItemContentReader reader;
    const bool opened = reader.open(std::make_unique<RegionStream>(region), KeysOfPassword(Password), info).ok();
    check(opened == (info.FileSize >= 0 && info.FileSize <= INT64_MAX / 2
                     && info.FileEncryptSize == ContentRegionSize(info.FileSize)));
    if (!opened)
        return 0;

    std::vector<uint8_t> buffer;
    for (size_t i = 0; i < operations; ++i) {
        const uint8_t kind = ops[9 * i] % 4;
        const uint8_t *argument = ops + 9 * i + 1;
        const int64_t value = take64(argument);
        const int64_t before = reader.position();
        if (kind == 0) {
            const auto count = static_cast<int32_t>(value % 70000);
            buffer.assign(static_cast<size_t>(std::max(count, 0)), 0xAA);
            const int32_t got = reader.read(buffer.data(), count);
            const int64_t left = std::max<int64_t>(info.FileSize - before, 0);
            check(got >= 0 && got <= std::max(count, 0) && got <= left);
            check(reader.position() == before + got);
            const int64_t available = std::clamp<int64_t>(std::min<int64_t>(static_cast<int64_t>(plain.size()), info.FileSize) - before, 0, left);
            check(got == std::min<int64_t>(std::max(count, 0), available));
            check(got == 0 || std::memcmp(buffer.data(), plain.data() + before, static_cast<size_t>(got)) == 0);
        } else {
            const SeekOrigin origin = kind == 1 ? SeekOrigin::Beginning : kind == 2 ? SeekOrigin::Current : SeekOrigin::End;
            const int64_t answer = reader.seek(value, origin);
            check(answer == -1 ? reader.position() == before : (answer >= 0 && reader.position() == answer));
        }
    }
    return 0;
}
