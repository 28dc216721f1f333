#pragma once

// What the program put on the clipboard (a copied photo, copied or selected text) is
// plaintext out of the archive; it must not outlive a lock or the program. Qt would even hand
// it to the desktop's clipboard manager at exit, which keeps it after the program is gone.

namespace arkelo {

// Empties the clipboard and the selection where they still hold what this program put there;
// what another program copied since is left alone.
void ForgetOwnClipboard();

} // namespace arkelo
