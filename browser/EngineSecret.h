#pragma once

#include <QString>

namespace browser {

// A random text made once per run, known to the scripts the browsers inject into pages' isolated
// worlds and never to the pages themselves: it marks what those scripts report. It must never be put
// where a page can read it (a window name, an attribute, the page's own world).
const QString &engineSecret();

} // namespace browser
