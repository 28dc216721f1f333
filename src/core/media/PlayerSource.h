#pragma once

// What a TFFPlayer URL names, as the pack's PlayerInput: a registered memory adapter
// ("memory:%d") or a plain file path.

#include "MediaPackApi.h"

#include <QString>

#include <atomic>
#include <memory>

namespace arkelo::media_detail {

class PlayerSource : public mediapack::PlayerInput {
public:
    void Cancel() override { m_cancelled = true; }

protected:
    bool Cancelled() const { return m_cancelled; }

private:
    std::atomic<bool> m_cancelled{false};
};

// Null when the URL names an adapter that does not exist.
std::unique_ptr<PlayerSource> OpenPlayerSource(const QString &url);

} // namespace arkelo::media_detail
