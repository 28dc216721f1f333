/*
 * Throws one exception of each kind listed and checks the error code and message it is turned
 * into.
 */
#include "core/archive/EngineErrors.h"

#include <gtest/gtest.h>

#include <new>
#include <system_error>

namespace arkelo {
namespace {

// ErrorFromCurrentException() takes no argument and looks at the exception being handled, so it
// has to be called inside the catch block. If nothing is thrown, the result is a default error.
template <typename Throw>
ArchiveError errorFor(Throw throwIt)
{
    try {
        throwIt();
    } catch (...) {
        return ErrorFromCurrentException();
    }
    return {};
}

TEST(EngineErrors, EveryExceptionBecomesAnError)
{
    const struct {
        const char *what;
        ArchiveError error;
        ArchiveErrorCode code;
        const char *message;
    } cases[] = {
        {"bad_alloc", errorFor([] { throw std::bad_alloc(); }), ArchiveErrorCode::RunTime, "out of memory"},
        {"thread start", errorFor([] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }),
         ArchiveErrorCode::RunTime, "the system refused: "},
        {"std::exception", errorFor([] { throw std::invalid_argument("selector 7"); }), ArchiveErrorCode::RunTime, "selector 7"},
        {"anything", errorFor([] { throw 42; }), ArchiveErrorCode::RunTime, "unknown exception"},
        {"engine failure", errorFor([] { Fail(ArchiveErrorCode::DamagedRecord, QStringLiteral("node 3")); }),
         ArchiveErrorCode::DamagedRecord, "node 3"},
    };
    // Only the start of the message is compared, because the text after "the system refused: "
    // comes from the system.
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.code, c.code) << c.what;
        EXPECT_TRUE(c.error.message.startsWith(QLatin1String(c.message))) << c.what << ": " << c.error.message.toStdString();
    }
}

} // namespace
} // namespace arkelo
