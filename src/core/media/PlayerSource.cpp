/*
 * Turns a player URL into a byte source, either a registered memory adapter or a plain file. Once
 * Cancel has set the shared atomic flag, Read answers -1 and Seek false in both kinds, while Size
 * and Close do not look at it. The flag is tested before a call starts, so one already under way
 * runs to its end.
 */
#include "PlayerSource.h"

#include "MemoryAccessAdapter.h"

#include <QFile>

namespace arkelo::media_detail {

namespace {

class AdapterSource final : public PlayerSource {
public:
    explicit AdapterSource(TMemoryAccessAdapter &adapter) : m_adapter(adapter) {}

    // The adapter hears its Close whatever happens, so it hears its Open too.
    bool Open() override { return m_adapter.Open(); }
    int32_t Read(uint8_t *buffer, int32_t size) override { return Cancelled() ? -1 : m_adapter.Read(buffer, size); }
    bool Seek(int64_t position) override
    {
        // Only landing exactly on the requested position counts as success.
        return !Cancelled() && m_adapter.Seek(position, SeekOrigin::Beginning) == position;
    }
    int64_t Size() override
    {
        // The adapter knows positions, not lengths: the end's position is the length.
        const int64_t saved = m_adapter.Seek(0, SeekOrigin::Current);
        const int64_t size = m_adapter.Seek(0, SeekOrigin::End);
        // Measuring moved the adapter to its end, so the position is put back, or the next Read
        // would go on from there.
        if (saved >= 0)
            m_adapter.Seek(saved, SeekOrigin::Beginning);
        return saved >= 0 ? size : -1;
    }
    void Close() override { m_adapter.Close(); }

private:
    // Not owned: the adapter has to outlive this source.
    TMemoryAccessAdapter &m_adapter;
};

class FileSource final : public PlayerSource {
public:
    explicit FileSource(const QString &path) : m_file(path) {}

    // Sequential devices such as pipes are refused, since Seek and Size need random access.
    bool Open() override { return !Cancelled() && m_file.open(QIODevice::ReadOnly) && !m_file.isSequential(); }
    int32_t Read(uint8_t *buffer, int32_t size) override
    {
        return Cancelled() ? -1 : static_cast<int32_t>(m_file.read(reinterpret_cast<char *>(buffer), size));
    }
    bool Seek(int64_t position) override { return !Cancelled() && m_file.seek(position); }
    int64_t Size() override { return m_file.size(); }
    void Close() override { m_file.close(); }

private:
    QFile m_file;
};

} // namespace

std::unique_ptr<PlayerSource> OpenPlayerSource(const QString &url)
{
    if (url.startsWith(QLatin1String("memory:"))) {
        TMemoryAccessAdapter *adapter = TMemoryAccessAdapter::Find(url);
        if (!adapter)
            return nullptr;
        return std::make_unique<AdapterSource>(*adapter);
    }
    return std::make_unique<FileSource>(url);
}

} // namespace arkelo::media_detail
