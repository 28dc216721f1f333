#pragma once

// A disk that misbehaves on cue, under the engines' file calls (FileCalls.h). Armed at the
// n-th call that changes a file, it either fails that one call (a full disk, an I/O error)
// or stops there: that call and every later one do nothing and fail, as if the process had
// been killed. After a stop, losePower() also takes back what a power loss may take: the
// writes made since each file's last sync are dropped, or torn sector by sector.

#include "core/file/FileCalls.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace arkelo::test {

class FaultyDisk final : public FileCallHook {
public:
    enum class Fault { None, Fail, Stop };

    // Installs itself as the hook for its lifetime.
    FaultyDisk();
    ~FaultyDisk() override;
    FaultyDisk(const FaultyDisk &) = delete;
    FaultyDisk &operator=(const FaultyDisk &) = delete;

    void arm(Fault fault, int atCall, int error = ENOSPC);
    // Calls seen so far, the failed and the stopped ones included.
    int calls() const { return m_calls; }
    bool stopped() const { return m_stopped; }

    // Undoes, for every file, writes made since its last sync. Seed 1 drops them all; seed 2
    // tears the first (every other 512-byte sector lost) and drops the rest; other seeds keep
    // a random share, tear the first one not kept at random sectors and drop the rest.
    void losePower(uint32_t seed);

    int before(const FileCallInfo &call) override;

private:
    struct Undo {
        int64_t offset = 0;
        std::vector<uint8_t> oldBytes;   // what the range held, as far as the file reached
        int64_t oldSize = 0;
        int64_t count = 0;               // bytes written; -1 for a resize
    };
    void remember(const FileCallInfo &call);

    Fault m_fault = Fault::None;
    int m_armedAt = -1;
    int m_error = 0;
    int m_calls = 0;
    bool m_stopped = false;
    std::map<std::string, std::vector<Undo>> m_unsynced;
};

} // namespace arkelo::test
