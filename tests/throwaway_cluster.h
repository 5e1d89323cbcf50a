#pragma once
// The throwaway PostgreSQL cluster a server test runs in (tests/server/with_server.sh), as
// PGHOST and PGPORT name it; its administrator logs in through PGUSER and PGPASSWORD.
#include <QString>

#include "platform/pg_connection.h"

inline pg::ServerAddress clusterAddress(const QString& database) {
  // libpq's own TLS choice: the throwaway cluster has no certificate to check.
  return {qEnvironmentVariable("PGHOST"), qEnvironmentVariableIntValue("PGPORT"), database, QString()};
}

// The shared path that names a database of the cluster.
inline QString clusterUrl(const QString& database) {
  return QStringLiteral("postgresql://%1:%2/%3")
      .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), database);
}
