#pragma once
// Names put into the commands the programs advise (sudo usermod, chgrp, chmod),
// as a POSIX shell must read them.
#include <QList>
#include <QString>

#include <sys/types.h>

namespace quelvo::platform {

// `word` as a POSIX shell reads it back as one word: as it is when it holds only
// letters, digits and _-.,:/@%+=, else in single quotes (a ' written '\'').
QString shellQuoted(const QString& word);

// The name of group `gid`; empty when the system knows none.
QString groupName(gid_t gid);

// The groups of the user this program runs as: as the group database lists
// them, and as this login runs with them (a group joined since the login is
// among the first only).
QList<unsigned> listedGroups();
QList<unsigned> processGroups();

}  // namespace quelvo::platform
