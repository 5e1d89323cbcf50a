#pragma once
// Files written so that a crash leaves either the old file or the new one, never half of one.
#include <QString>

namespace safe_file {

// Copies source over target through a temporary file that is synced and renamed into place.
// Returns the reason on failure (empty on success); target is then unchanged.
QString copyOver(const QString& source, const QString& target);

}  // namespace safe_file
