#pragma once

// Puts what the RTF reader found into a text document, with its formatting. QtGui only.

#include "RtfReader.h"

class QTextDocument;

namespace arkelo {

// Replaces the document's content by `text`.
void ShowRtf(QTextDocument &document, const RtfText &text);

} // namespace arkelo
