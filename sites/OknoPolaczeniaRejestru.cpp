/*
 * Builds a dialog for choosing where the object register lives: either an SQLite file or a
 * PostgreSQL server, given by host, port, database, user, service, TLS mode and CA certificate.
 * The constructor fills every field from the given settings and lays them out as labelled rows. It
 * then wires the changes: switching the kind enables one group of fields and disables the other,
 * and a change of kind, TLS mode, host or service re-runs the warning check. ustawienia() reads
 * the fields back into a copy of the settings given at construction. pokazStan shows the current
 * connection, naming the TLS mode of those original settings rather than of the edited fields.
 */
#include "sites/OknoPolaczeniaRejestru.h"

#include "model/Dialogi.h"
#include "sites/OknaWspolne.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace okna;

namespace {

// The modes of the list, in its order; the first stands for "the default".
const char* const Tryby[] = {"", "verify-full", "verify-ca", "require", "prefer", "disable"};

} // namespace

// Keeps a copy of the settings in u_ so that ustawienia() can start from it and pokazStan can name
// the mode in use; dialogi_ may be null, and then the choose button does nothing.
OknoPolaczeniaRejestru::OknoPolaczeniaRejestru(const UstawieniaRejestru& u, Dialogi* dialogi,
                                               QWidget* rodzic)
    : QDialog(rodzic), u_(u), dialogi_(dialogi) {
    setObjectName(QStringLiteral("OknoPolaczeniaRejestru"));
    setWindowTitle(QStringLiteral("Połączenie z rejestrem obiektów"));
    auto* uklad = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    Rodzaj = new QComboBox(this);
    Rodzaj->addItem(QStringLiteral("Plik na tym komputerze (SQLite)"));
    Rodzaj->addItem(QStringLiteral("Serwer PostgreSQL (wspólny dla zespołu)"));
    // Index 1 is the PostgreSQL entry; rodzajZmieniony and ustawienia() test the same index, so
    // these two addItem calls must keep their order.
    Rodzaj->setCurrentIndex(u.rodzaj == RodzajBazy::PostgreSQL ? 1 : 0);
    Plik = new QLineEdit(u.plik, this);
    Host = new QLineEdit(u.host, this);
    Host->setPlaceholderText(QStringLiteral("nazwa serwera, adres albo folder gniazda"));
    Port = new QSpinBox(this);
    Port->setRange(1, 65535);
    Port->setValue(u.port);
    Baza = new QLineEdit(u.baza, this);
    Uzytkownik = new QLineEdit(u.uzytkownik, this);
    Usluga = new QLineEdit(u.usluga, this);
    TrybSsl = new QComboBox(this);
    // These six entries pair one to one, in order, with Tryby: the selected index is used as the
    // index into Tryby by ustawienia() and by the loop below.
    TrybSsl->addItem(QStringLiteral("domyślny: w sieci sprawdza certyfikat i nazwę serwera"));
    TrybSsl->addItem(QStringLiteral("verify-full: sprawdza certyfikat i nazwę serwera"));
    TrybSsl->addItem(QStringLiteral("verify-ca: sprawdza tylko certyfikat"));
    TrybSsl->addItem(QStringLiteral("require: szyfruje, nie sprawdza serwera"));
    TrybSsl->addItem(QStringLiteral("prefer: szyfruje, gdy serwer chce"));
    TrybSsl->addItem(QStringLiteral("disable: bez szyfrowania"));
    // Selects the entry whose Tryby string equals the stored mode: "verify-ca" matches i = 2, and
    // an empty stored mode matches entry 0, the default; a mode not in the table leaves the first
    // entry selected, so ustawienia() then gives an empty mode.
    for (int i = 0; i < int(std::size(Tryby)); ++i)
        if (u.trybSsl == QLatin1String(Tryby[i]))
            TrybSsl->setCurrentIndex(i);
    CertyfikatCa = new QLineEdit(u.certyfikatCa, this);
    CertyfikatCa->setPlaceholderText(QStringLiteral("~/.postgresql/root.crt"));
    WybierzCa = new QPushButton(QStringLiteral("&Wybierz…"), this);
    WybierzCa->setObjectName(QStringLiteral("WybierzCa"));
    // Without this, the button could become the default one when focused, and Enter in the CA
    // field would open the file dialog instead of accepting.
    WybierzCa->setAutoDefault(false);
    auto* wierszCa = new QHBoxLayout;
    wierszCa->addWidget(CertyfikatCa, 1);
    wierszCa->addWidget(WybierzCa);
    // Each pair becomes one form row; the CA row is added on its own below because its field is a
    // layout holding the line edit and the button, not a single widget.
    const std::pair<QString, QWidget*> pola[] = {
        {QStringLiteral("&Rejestr:"), Rodzaj},   {QStringLiteral("&Plik:"), Plik},
        {QStringLiteral("&Serwer:"), Host},      {QStringLiteral("P&ort:"), Port},
        {QStringLiteral("&Baza danych:"), Baza}, {QStringLiteral("&Użytkownik:"), Uzytkownik},
        {QStringLiteral("Usłu&ga (pg_service.conf):"), Usluga},
        {QStringLiteral("S&zyfrowanie (TLS):"), TrybSsl}};
    for (const auto& [tekst, pole] : pola)
        f->addRow(etykieta(tekst, pole, this), pole);
    f->addRow(etykieta(QStringLiteral("&Certyfikat CA:"), CertyfikatCa, this), wierszCa);
    uklad->addLayout(f);
    Ostrzezenie = new QLabel(this);
    Ostrzezenie->setObjectName(QStringLiteral("Ostrzezenie"));
    Ostrzezenie->setWordWrap(true);
    // Plain text, so nothing shown here is read as rich-text markup.
    Ostrzezenie->setTextFormat(Qt::PlainText);
    Ostrzezenie->setStyleSheet(QStringLiteral("color: #a00000"));
    uklad->addWidget(Ostrzezenie);
    auto* uwaga = new QLabel(QStringLiteral("Hasła program nie zapisuje: podaj je w pliku "
                                            "~/.pgpass (albo w pliku usług PostgreSQL)."),
                             this);
    uwaga->setWordWrap(true);
    uklad->addWidget(uwaga);
    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setWordWrap(true);
    // The state can carry the server's own words (s.blad); plain text keeps any angle brackets in
    // them literal.
    Stan->setTextFormat(Qt::PlainText);
    uklad->addWidget(Stan);
    auto* przyciski = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    przyciski->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    // OK and Cancel only close the dialog; reading the chosen settings is left to the caller
    // through ustawienia().
    connect(przyciski, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(przyciski, &QDialogButtonBox::rejected, this, &QDialog::reject);
    uklad->addWidget(przyciski);
    // The warning depends on the kind, the TLS mode, and the host or service that decide whether
    // the server counts as local, so a change to any of these refreshes it.
    connect(Rodzaj, &QComboBox::currentIndexChanged, this, &OknoPolaczeniaRejestru::rodzajZmieniony);
    connect(TrybSsl, &QComboBox::currentIndexChanged, this, &OknoPolaczeniaRejestru::trybZmieniony);
    connect(Host, &QLineEdit::textChanged, this, &OknoPolaczeniaRejestru::trybZmieniony);
    connect(Usluga, &QLineEdit::textChanged, this, &OknoPolaczeniaRejestru::trybZmieniony);
    // Asks the Dialogi object for a certificate file to read; the path is written into the field
    // only when that call returns true.
    connect(WybierzCa, &QPushButton::clicked, this, [this] {
        QString sciezka;
        if (dialogi_ &&
            dialogi_->PlikDoOdczytu({QString(), QStringLiteral("Certyfikat (*.crt *.pem)|*.crt *.pem"),
                                     QString()},
                                    sciezka))
            CertyfikatCa->setText(sciezka);
    });
    // Run once by hand: the setCurrentIndex at the top happened before the signals were connected,
    // so without this the enabled fields and the warning would not match the initial settings.
    rodzajZmieniony();
}

void OknoPolaczeniaRejestru::rodzajZmieniony() {
    // Same index test as ustawienia(): 1 means PostgreSQL, anything else SQLite.
    const bool pg = Rodzaj->currentIndex() == 1;
    Plik->setEnabled(!pg);
    for (QWidget* w : std::initializer_list<QWidget*>{Host, Port, Baza, Uzytkownik, Usluga, TrybSsl,
                                                      CertyfikatCa, WybierzCa})
        w->setEnabled(pg);
    trybZmieniony();
}

// Works from the settings as they stand in the fields. Example: host "serwer1" with mode "require"
// gives the first warning naming "require". The same host with the default entry resolves to
// verify-full, so with an empty CA path it gives the second. A host of "localhost" gives neither.
void OknoPolaczeniaRejestru::trybZmieniony() {
    const UstawieniaRejestru u = ustawienia();
    QString t;
    if (u.rodzaj == RodzajBazy::PostgreSQL && TrybSslSlaby(u))
        t = QStringLiteral("Tryb %1 nie sprawdza, czy po drugiej stronie jest serwer firmy: ktoś "
                           "w sieci może się pod niego podszyć i czytać albo zmieniać rejestr. "
                           "Wybierz go tylko, gdy wiesz dlaczego.")
                .arg(TrybSslWUzyciu(u));
    else if (u.rodzaj == RodzajBazy::PostgreSQL && !SerwerNaTymKomputerze(u) &&
             TrybSslWUzyciu(u) == QLatin1String("verify-full") && u.certyfikatCa.isEmpty())
        t = QStringLiteral("Serwer w sieci jest sprawdzany certyfikatem urzędu (CA), który podpisał "
                           "jego certyfikat: wskaż go tutaj (albo zapisz jako ~/.postgresql/root.crt).");
    // The text also becomes the accessible name so screen readers announce it; an empty text hides
    // the label.
    Ostrzezenie->setText(t);
    Ostrzezenie->setAccessibleName(t);
    Ostrzezenie->setVisible(!t.isEmpty());
}

// Example: connected as u1 over TLS with verify-full and read-only gives "Teraz: połączono jako
// u1, TLS (verify-full), tylko do odczytu."; Szyfrowanie::NieDotyczy adds nothing, and with no
// connection and no error the label is cleared.
void OknoPolaczeniaRejestru::pokazStan(const StanRejestru& s) {
    QString t;
    if (s.polaczony) {
        t = QStringLiteral("Teraz: połączono jako %1").arg(s.uzytkownik);
        if (s.szyfrowanie == Szyfrowanie::Tls)
            t += QStringLiteral(", TLS (%1)").arg(TrybSslWUzyciu(u_));
        else if (s.szyfrowanie == Szyfrowanie::Brak)
            t += QStringLiteral(", bez szyfrowania");
        if (s.tylkoDoOdczytu)
            t += QStringLiteral(", tylko do odczytu");
        t += QLatin1Char('.');
    } else if (!s.blad.isEmpty()) {
        t = QStringLiteral("Teraz: ") + s.blad;
    }
    Stan->setText(t);
    Stan->setAccessibleName(t);
}

// Starts from u_, so every setting the dialog does not edit (such as the limits and the read-only
// flag) passes through unchanged; text fields are trimmed.
UstawieniaRejestru OknoPolaczeniaRejestru::ustawienia() const {
    UstawieniaRejestru u = u_;
    u.rodzaj = Rodzaj->currentIndex() == 1 ? RodzajBazy::PostgreSQL : RodzajBazy::SQLite;
    u.plik = Plik->text().trimmed();
    u.host = Host->text().trimmed();
    u.port = Port->value();
    u.baza = Baza->text().trimmed();
    u.uzytkownik = Uzytkownik->text().trimmed();
    u.usluga = Usluga->text().trimmed();
    const int tryb = TrybSsl->currentIndex();
    // An index outside the table, such as -1 on an empty combo, gives an empty mode, which
    // TrybSslWUzyciu treats as the default.
    u.trybSsl = tryb >= 0 && tryb < int(std::size(Tryby)) ? QString::fromLatin1(Tryby[tryb]) : QString();
    u.certyfikatCa = CertyfikatCa->text().trimmed();
    return u;
}
