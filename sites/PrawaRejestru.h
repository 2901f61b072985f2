#pragma once
// What protects one person's work in the register from another's, kept by the PostgreSQL server
// itself whatever program connects (PrawaRejestru.cpp holds every rule, in SQL):
//
//   - three group roles: diz256_administrator (owns the register and brings its schema up to
//     date), diz256_instalator (sites, centrals, new versions and journal entries),
//     diz256_odczyt (reads everything, changes nothing); a person's login role is a member of
//     one of them;
//   - versions, journal entries and the changes of centrals are only ever added to: no one but
//     the owner may change or remove them (no grant, and a trigger behind it);
//   - who wrote a row is the role the server authenticated, filled in by the server;
//   - the schema and its migrations belong to the owner alone;
//   - tables that later migrations add get the same grants by themselves (default privileges).
//
// On SQLite, which authenticates no one, only the rule that history is added to stands (a
// trigger of the file's own); the author is the login name the program gives.

#include "sites/Rejestr.h"

#include <QString>
#include <QStringList>

inline const QString RolaAdministratora = QStringLiteral("diz256_administrator");
inline const QString RolaInstalatora = QStringLiteral("diz256_instalator");
inline const QString RolaOdczytu = QStringLiteral("diz256_odczyt");

// The author and history rules (functions and triggers): applied by the owner with every
// migration. Idempotent.
QString SqlZasadSerwera();
// The grants of the three groups on the register's tables, and the default privileges for the
// tables of later migrations. Idempotent.
QString SqlUprawnien();
// Everything "diz256 rejestr przygotuj" runs, in order, for an administrator who would rather
// read it or run it with psql (the tables themselves come with the program's first connection).
QString SqlPrzygotowania();

// Applies SqlZasadSerwera, and SqlUprawnien when the groups exist, inside the migration's
// transaction (as the owner). False with the reason in r.blad().
bool ZastosujZasady(Rejestr& r);

// Sets a PostgreSQL database up for a team, as its superuser (or a role that may make roles and
// owns the database): the three groups, the database and its tables handed to the
// administrators' group, grants to anyone else taken back, the schema brought up to date as
// that group, the grants and default privileges. The database may be empty or hold a register
// already; running it again changes nothing. kroki says what was done, for the administrator.
bool PrzygotujRejestr(const UstawieniaRejestru& u, QStringList& kroki, BladRejestru& blad);
