#pragma once

// What a TFFPlayer URL names, as the pack's PlayerInput: a registered memory adapter
// ("memory:%d") or a plain file path.

#include "MediaPackApi.h"

#include <QString>

#include <memory>

namespace arkelo::media_detail {

class PlayerSource : public mediapack::PlayerInput {
public:
    virtual ~PlayerSource() = default;
};

// Null when the URL names an adapter that does not exist.
std::unique_ptr<PlayerSource> OpenPlayerSource(const QString &url);

} // namespace arkelo::media_detail
