#pragma once

class QLocale;

namespace platform {

// Qt's own texts (the buttons of message boxes, the standard dialogs) in the user's language, from the
// translations Qt ships. The program's own texts are Chinese already and need none.
class QtTranslations
{
public:
    // Replaces the translation installed before, if any; an English locale, or one Qt has no
    // translation for, leaves Qt's own English texts. Says whether a translation was installed.
    static bool install(const QLocale &locale);
};

} // namespace platform
