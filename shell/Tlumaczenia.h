#pragma once
// Qt's own Polish texts for its standard dialogs and buttons ("Anuluj", "Tak", "Nie",
// "Nazwa pliku"), so that the program speaks one language; the program's own texts are its own.

class QCoreApplication;
class QTranslator;

// Loads Qt's Polish translation from where the system keeps Qt's translations and installs it;
// the translator belongs to the application. None, and Qt's English texts stay, when it is not
// there (no error).
QTranslator* ZaladujTlumaczeniaQt(QCoreApplication& aplikacja);
