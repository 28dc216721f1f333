// A program that holds keys and plaintext leaves no core when it crashes, even where the
// system would write one.

#include "core/crypto/SecureMemory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace arkelo {
namespace {

// Crashes a child in `directory` with cores allowed as far as the hard limit lets, after
// ForbidCoreDumps when `forbid` is set; whether the kernel says it dumped core.
bool childDumpedCore(const std::string &directory, bool forbid)
{
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_CORE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
        if (chdir(directory.c_str()) != 0)
            _exit(2);
        if (forbid)
            ForbidCoreDumps();
        std::signal(SIGQUIT, SIG_DFL);
        raise(SIGQUIT);
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
    return WIFSIGNALED(status) && WCOREDUMP(status);
}

TEST(CoreDump, IsForbidden)
{
    std::string path = (std::filesystem::temp_directory_path() / "arkelo-core-XXXXXX").string();
    ASSERT_NE(mkdtemp(path.data()), nullptr);
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } const removeLater{path};
    rlimit limit{};
    getrlimit(RLIMIT_CORE, &limit);
    if (limit.rlim_max == 0 || !childDumpedCore(path, false))
        GTEST_SKIP() << "this system writes no core for a crash anyway";
    for (const auto &entry : std::filesystem::directory_iterator(path))
        std::filesystem::remove(entry.path());
    EXPECT_FALSE(childDumpedCore(path, true));
    for (const auto &entry : std::filesystem::directory_iterator(path))
        EXPECT_EQ(entry.path().filename().string().rfind("core", 0), std::string::npos) << entry.path();
}

} // namespace
} // namespace arkelo
