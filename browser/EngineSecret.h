#pragma once

#include <QString>

namespace browser {

// A random text made once per run, known to the scripts the browsers inject into pages' isolated
// worlds and never to the pages themselves: it marks what those scripts report and what they create.
const QString &engineSecret();

} // namespace browser
