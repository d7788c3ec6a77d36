#pragma once

class QLocale;

namespace platform {

// The texts of Qt (the buttons of message boxes, the standard dialogs), from the translations Qt ships,
// and the program's own error texts, from its resources, in the user's language. The program's are
// Chinese for every Chinese locale and English for any other. Its other texts are the website's, in
// Chinese, and need none.
class Translations
{
public:
    // Replaces the translations installed before, if any. A locale with no translation, English among
    // them, leaves the English texts.
    static void install(const QLocale &locale);
};

} // namespace platform
