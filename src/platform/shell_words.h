#pragma once
// Names put into the commands the programs advise (sudo usermod, chgrp, chmod),
// as a POSIX shell must read them.
#include <QString>

#include <sys/types.h>

namespace quelvo::platform {

// `word` as a POSIX shell reads it back as one word: as it is when it holds only
// letters, digits and _-.,:/@%+=, else in single quotes (a ' written '\'').
QString shellQuoted(const QString& word);

// The name of group `gid`; empty when the system knows none.
QString groupName(gid_t gid);

// The command that adds `user` to `group` ("sudo usermod -aG <group> <user>"),
// both as a shell reads them.
QString groupJoinCommand(const QString& group, const QString& user);

}  // namespace quelvo::platform
