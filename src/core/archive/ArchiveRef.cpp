#include "ArchiveRef.h"

namespace arkelo {

std::shared_ptr<const ArchiveKeys> KeysOfPassword(const QString &password)
{
    // A view of the text's own units: no copy to wipe.
    return ArchiveKeys::FromPassword(std::u16string_view(reinterpret_cast<const char16_t *>(password.utf16()),
                                                         static_cast<size_t>(password.size())));
}

} // namespace arkelo
