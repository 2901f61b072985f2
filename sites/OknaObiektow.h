#pragma once
// The windows of the register of sites: the list with its search field, a site's card with its
// centrals and their versions, and the register's connection settings. They only make requests
// of the register's thread and show what comes back; nothing here waits for the database.

#include "sites/KartaObiektu.h"
#include "sites/OknaWspolne.h"
#include "sites/OknoObiektow.h"
#include "sites/OknoPolaczeniaRejestru.h"
