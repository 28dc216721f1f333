#pragma once

// An object the pack made, owned by the program and given back to the pack with Release()
// when its owner goes. The pack's classes are only declared here, so that the headers of
// this folder name them without the interface itself.

#include <memory>

namespace arkelo::mediapack {
class FrameWindow;
class Player;
class PlayerInput;
class ProbeDecoder;
} // namespace arkelo::mediapack

namespace arkelo::media_detail {

struct ReleasePackObject {
    template <typename T>
    void operator()(T *object) const
    {
        object->Release();
    }
};

template <typename T>
using PackObject = std::unique_ptr<T, ReleasePackObject>;

} // namespace arkelo::media_detail
