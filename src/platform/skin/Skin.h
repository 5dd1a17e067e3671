#pragma once

#include <QString>

namespace skin {

// Stands in for the skin library: reads the skin file (a Qt style sheet) and applies it to every
// window of the program. A file that is missing or cannot be read leaves the standard look; nothing
// is reported, as the library's result was never looked at.
void SkinH_AttachEx(const QString& skinFile);

}  // namespace skin
