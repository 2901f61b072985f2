#pragma once
// The register's connection: an SQLite file, or a PostgreSQL server, with how the server is
// checked (the TLS mode and the certificate of the authority that signed the server's) and how
// the connection stands now.

#include "sites/Rejestr.h"
#include "sites/WatekRejestru.h"

#include <QDialog>

class Dialogi;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class OknoPolaczeniaRejestru : public QDialog {
    Q_OBJECT
public:
    OknoPolaczeniaRejestru(const UstawieniaRejestru& u, Dialogi* dialogi, QWidget* rodzic = nullptr);
    UstawieniaRejestru ustawienia() const;
    // How the connection made with the settings in use stands.
    void pokazStan(const StanRejestru& s);

    QComboBox* Rodzaj = nullptr;
    QLineEdit* Plik = nullptr;
    QLineEdit* Host = nullptr;
    QSpinBox* Port = nullptr;
    QLineEdit* Baza = nullptr;
    QLineEdit* Uzytkownik = nullptr;
    QLineEdit* Usluga = nullptr;
    QComboBox* TrybSsl = nullptr;
    QLineEdit* CertyfikatCa = nullptr;
    QPushButton* WybierzCa = nullptr;
    QLabel* Ostrzezenie = nullptr; // a mode that does not check the server, chosen for a network
    QLabel* Stan = nullptr;

private:
    void rodzajZmieniony();
    void trybZmieniony();
    UstawieniaRejestru u_;
    Dialogi* dialogi_;
};
