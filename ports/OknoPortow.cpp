/*
 * Runs the "Port szeregowy" dialog: the constructor builds the two tables, the path field, the
 * buttons and the status label, wires them together and fills the window once. odswiez() rebuilds
 * both tables from the system's ports, the stable names, the device map and the typed paths, puts
 * the selection back on the same device path, and is repeated by a timer while the window is
 * shown. wybrano() describes the chosen device without opening it, and sprawdz() probes it, with
 * network addresses probed on a thread of their own. przypisz() writes the map, then the port
 * file, then asks the program to connect and sets czekaNaPolaczenie_ so that poPolaczeniu()
 * reports once. The status text is tied to a device through stanDotyczy_, so a refresh can drop it
 * when that device leaves the list.
 */
#include "ports/OknoPortow.h"
#include "network/AdresSieciowy.h"

#include "link/Urzadzenia.h"
#include "model/Dialogi.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

namespace {
// Column order of ListaUrzadzen; it must match the order of the seven header labels given in the
// constructor.
enum KolumnaUrzadzen { KUrzadzenie, KStala, KOpis, KProducent, KNumerSeryjny, KUsb, KNumery };

// Read-only table where one whole row is selected at a time; the name serves as both object name
// and accessible name, and the last column takes the spare width.
QTableWidget* tabela(const QString& nazwa, const QStringList& naglowki, QWidget* rodzic) {
    auto* t = new QTableWidget(0, int(naglowki.size()), rodzic);
    t->setObjectName(nazwa);
    t->setAccessibleName(nazwa);
    t->setHorizontalHeaderLabels(naglowki);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// setItem replaces the cell's old item, so a refresh can write over existing rows; empty text gets
// no tooltip.
void wpisz(QTableWidget* t, int wiersz, int kolumna, const QString& tekst) {
    auto* komorka = new QTableWidgetItem(tekst);
    // A tooltip that looks like markup is shown as markup: the text goes in as plain text.
    komorka->setToolTip(tekst.isEmpty() ? QString()
                                        : Qt::convertFromPlainText(tekst, Qt::WhiteSpaceNoWrap));
    t->setItem(wiersz, kolumna, komorka);
}

// Port numbers as shown in a cell, e.g. {1, 3} gives "1, 3"; an empty list gives an empty string.
QString numeryTekstem(const QList<int>& numery) {
    QStringList teksty;
    for (int n : numery)
        teksty << QString::number(n);
    return teksty.join(QStringLiteral(", "));
}

QLabel* etykietaTekstu(const QString& nazwa, QWidget* rodzic) {
    auto* etykieta = new QLabel(rodzic);
    etykieta->setObjectName(nazwa);
    // Device, program and file names are shown as they are, never read as markup.
    etykieta->setTextFormat(Qt::PlainText);
    return etykieta;
}

const QString ZachetaWyboru = QStringLiteral(
    "Wybierz urządzenie z listy (albo wpisz jego ścieżkę), aby sprawdzić, czy da się "
    "je otworzyć, albo dać mu numer portu.");

// Equal text, or both names resolving through links to one existing file, e.g. a by-id link and
// the /dev/ttyUSB0 it points at. Names that resolve to nothing, such as network addresses, match
// only as equal text, and an empty name never matches, so "nothing open" never equals a device.
bool tenSam(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString wa = QFileInfo(a).canonicalFilePath();
    const QString wb = QFileInfo(b).canonicalFilePath();
    return a == b || (!wa.isEmpty() && wa == wb);
}
} // namespace

// Widgets are created and filled by odswiez() here, but the timer only starts in showEvent().
OknoPortow::OknoPortow(Zaleznosci z, Dialogi& dialogi, QWidget* rodzic)
    : QDialog(rodzic), z_(std::move(z)), dialogi_(dialogi) {
    setObjectName(QStringLiteral("OknoPortow"));
    setWindowTitle(QStringLiteral("Port szeregowy"));
    resize(960, 600);

    PortWUzyciu = etykietaTekstu(QStringLiteral("PortWUzyciu"), this);
    PortWUzyciu->setAccessibleDescription(QStringLiteral("Port w użyciu"));
    QFont pogrubiona = PortWUzyciu->font();
    pogrubiona.setBold(true);
    PortWUzyciu->setFont(pogrubiona);

    auto* podpisListy = new QLabel(QStringLiteral("&Urządzenia szeregowe tego komputera:"), this);
    ListaUrzadzen =
        tabela(QStringLiteral("Urządzenia szeregowe"),
               {QStringLiteral("Urządzenie"), QStringLiteral("Stała nazwa"), QStringLiteral("Opis"),
                QStringLiteral("Producent"), QStringLiteral("Numer seryjny"), QStringLiteral("USB"),
                QStringLiteral("Numery portów")},
               this);
    podpisListy->setBuddy(ListaUrzadzen);
    auto* podpisSciezki = new QLabel(QStringLiteral("Inne urządzenie, ś&cieżka:"), this);
    Sciezka = new QLineEdit(this);
    Sciezka->setObjectName(QStringLiteral("Sciezka"));
    Sciezka->setAccessibleName(QStringLiteral("Inne urządzenie, ścieżka"));
    Sciezka->setPlaceholderText(QStringLiteral("/dev/pts/3 albo rfc2217://host:port"));
    Sciezka->setToolTip(QStringLiteral("Urządzenie, którego system nie wymienia (pseudoterminal, "
                                       "nietypowa przejściówka), podane pełną ścieżką, albo "
                                       "centrala w sieci: tcp://HOST:PORT, rfc2217://HOST:PORT"));
    podpisSciezki->setBuddy(Sciezka);
    Dodaj = new QPushButton(QStringLiteral("Dod&aj do listy"), this);
    Dodaj->setObjectName(QStringLiteral("Dodaj"));
    Dodaj->setToolTip(QStringLiteral("Dodaje do listy urządzenie o wpisanej ścieżce i je wybiera"));
    auto* podpisNumerow =
        new QLabel(QStringLiteral("Numery portów i urządzenia, do których dziś prowadzą:"), this);
    NumeryPortow = tabela(
        QStringLiteral("Numery portów"),
        {QStringLiteral("Port"), QStringLiteral("Urządzenie"), QStringLiteral("Według")}, this);
    // One fixed row per port number, row n - 1 for port n; odswiez() rewrites every row.
    NumeryPortow->setRowCount(NajwyzszyNumerPortu);
    NumeryPortow->setSelectionMode(QAbstractItemView::NoSelection);

    auto* podpisNumeru = new QLabel(QStringLiteral("&Numer portu:"), this);
    Numer = new QSpinBox(this);
    Numer->setObjectName(QStringLiteral("Numer"));
    Numer->setAccessibleName(QStringLiteral("Numer portu"));
    // Only the numbers the one-digit port file can hold.
    Numer->setRange(1, NajwyzszyNumerPortu);
    podpisNumeru->setBuddy(Numer);
    Przypisz = new QPushButton(QStringLiteral("&Przypisz i używaj"), this);
    Przypisz->setObjectName(QStringLiteral("Przypisz"));
    Przypisz->setToolTip(QStringLiteral("Daje wybranemu urządzeniu ten numer portu i łączy się "
                                        "przez nie z centralą"));
    Sprawdz = new QPushButton(QStringLiteral("&Sprawdź"), this);
    Sprawdz->setObjectName(QStringLiteral("Sprawdz"));
    Sprawdz->setToolTip(QStringLiteral("Sprawdza, czy wybrane urządzenie da się otworzyć"));
    Odswiez = new QPushButton(QStringLiteral("O&dśwież"), this);
    Odswiez->setObjectName(QStringLiteral("Odswiez"));
    Zamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    Zamknij->setObjectName(QStringLiteral("Zamknij"));

    Stan = etykietaTekstu(QStringLiteral("Stan"), this);
    Stan->setAccessibleDescription(QStringLiteral("Stan wybranego urządzenia"));
    Stan->setWordWrap(true);
    Stan->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for a five-line diagnosis, so longer status texts do not resize the window.
    Stan->setMinimumHeight(Stan->fontMetrics().lineSpacing() * 5);
    Stan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Stan->setFrameShape(QFrame::StyledPanel);

    auto* przyciski = new QHBoxLayout;
    przyciski->addWidget(podpisNumeru);
    przyciski->addWidget(Numer);
    przyciski->addWidget(Przypisz);
    przyciski->addSpacing(24);
    przyciski->addWidget(Sprawdz);
    przyciski->addWidget(Odswiez);
    przyciski->addStretch();
    przyciski->addWidget(Zamknij);

    // Enter in the path field lists the device; it never assigns one by accident.
    for (QPushButton* p : {Dodaj, Przypisz, Sprawdz, Odswiez, Zamknij})
        p->setAutoDefault(false);

    auto* wpisywanie = new QHBoxLayout;
    wpisywanie->addWidget(podpisSciezki);
    wpisywanie->addWidget(Sciezka, 1);
    wpisywanie->addWidget(Dodaj);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(PortWUzyciu);
    uklad->addWidget(podpisListy);
    uklad->addWidget(ListaUrzadzen, 3);
    uklad->addLayout(wpisywanie);
    uklad->addWidget(podpisNumerow);
    uklad->addWidget(NumeryPortow, 2);
    uklad->addLayout(przyciski);
    uklad->addWidget(Stan);

    connect(Przypisz, &QPushButton::clicked, this, &OknoPortow::przypisz);
    connect(Sprawdz, &QPushButton::clicked, this, &OknoPortow::sprawdz);
    connect(Odswiez, &QPushButton::clicked, this, &OknoPortow::odswiez);
    connect(Dodaj, &QPushButton::clicked, this, &OknoPortow::dodaj);
    connect(Sciezka, &QLineEdit::returnPressed, this, &OknoPortow::dodaj);
    connect(Zamknij, &QPushButton::clicked, this, &QDialog::close);
    // odswiez() blocks this signal while it rebuilds rows; selectRow() in dodaj() and the user's
    // clicks do reach wybrano().
    connect(ListaUrzadzen, &QTableWidget::itemSelectionChanged, this, &OknoPortow::wybrano);
    odswiezanie_.setInterval(z_.odswiezanieMs);
    connect(&odswiezanie_, &QTimer::timeout, this, &OknoPortow::odswiez);
    // The tables are filled before the window is first shown.
    odswiez();
}

// Fresh data as soon as the window appears, then a refresh every odswiezanieMs.
void OknoPortow::showEvent(QShowEvent* zdarzenie) {
    QDialog::showEvent(zdarzenie);
    odswiez();
    odswiezanie_.start();
}

// A hidden window stops rereading devices and files.
void OknoPortow::hideEvent(QHideEvent* zdarzenie) {
    odswiezanie_.stop();
    QDialog::hideEvent(zdarzenie);
}

// The link's own number when the dependency is given, else the number parsed from the port file;
// below 1 means none.
int OknoPortow::numerWUzyciu() const {
    return z_.numerWUzyciu ? z_.numerWUzyciu()
                           : CzytajPlikPortu(SciezkaPlikuPortu(z_.katalogProgramu));
}

// currentRow() can stay set after clearSelection(), so selectedItems() is checked as well. The
// pointer goes into lista_ and dies at the next odswiez(), which reassigns the list.
const UrzadzenieNaLiscie* OknoPortow::wybrane() const {
    const int wiersz = ListaUrzadzen->currentRow();
    if (wiersz < 0 || wiersz >= lista_.size() || ListaUrzadzen->selectedItems().isEmpty())
        return nullptr;
    return &lista_[wiersz];
}

// stanDotyczy_ ties the text to a device; a text about no device (empty) is never dropped by
// odswiez() for a vanished device.
void OknoPortow::pokazStan(const QString& tekst, const QString& urzadzenie) {
    Stan->setText(tekst);
    stanDotyczy_ = urzadzenie;
}

// With no number in use the header says so. When the program reports an open device, that device
// is named; otherwise the map's device for the number is named, e.g. /dev/ttyS1 for port 2 with an
// empty map, marked when it does not exist.
QString OknoPortow::naglowek(int numer, const QMap<int, QString>& mapa) const {
    if (numer < 1)
        return QStringLiteral("Program nie ma jeszcze wybranego portu.");
    const QString wedlugMapy = UrzadzenieNumeru(mapa, numer);
    const QString brak = QStringLiteral(" (tego urządzenia nie ma w systemie)");
    // What is open is named, not what the number leads to now: the map may have been rewritten
    // while a transfer held the line.
    const QString otwarte = z_.otwarte ? z_.otwarte() : QString();
    if (!otwarte.isEmpty()) {
        QString t = QStringLiteral("Program używa portu nr %1: %2").arg(numer).arg(otwarte);
        // E.g. /dev/ttyUSB0 still open while the map now sends the number to /dev/ttyUSB1: both
        // are named.
        if (!tenSam(otwarte, wedlugMapy))
            t += QStringLiteral("\nPort nr %1 prowadzi już do %2%3; zostanie ono otwarte przy "
                                "następnym połączeniu.")
                     .arg(numer)
                     .arg(wedlugMapy, QFileInfo::exists(wedlugMapy) ? QString() : brak);
        return t;
    }
    QString t = QStringLiteral("Program używa portu nr %1: %2").arg(numer).arg(wedlugMapy);
    if (!QFileInfo::exists(wedlugMapy))
        t += brak;
    else if (z_.otwarte)
        t += QStringLiteral(" (teraz nie jest otwarte)");
    return t;
}

void OknoPortow::odswiez() {
    // Taken before lista_ is replaced, since the pointer from wybrane() does not survive that.
    const QString wybraneUrzadzenie = wybrane() ? wybrane()->urzadzenie : QString();
    const QMap<int, QString> mapa = CzytajMapeUrzadzen(z_.katalogProgramu);
    // The free function, qualified because the member table pointer has the same name.
    lista_ = ::ListaUrzadzen(z_.portySystemu(), z_.staleNazwy(), mapa, wpisane_);

    const int wUzyciu = numerWUzyciu();
    PortWUzyciu->setText(naglowek(wUzyciu, mapa));

    // The rows are rebuilt; the selection goes back to the device it was on.
    const QSignalBlocker cisza(ListaUrzadzen);
    ListaUrzadzen->setRowCount(int(lista_.size()));
    int doWybrania = -1;
    for (int w = 0; w < lista_.size(); ++w) {
        const UrzadzenieNaLiscie& u = lista_[w];
        QString opis = u.opis;
        // Typed and map-only entries have no system description, so their origin and presence are
        // shown instead.
        if (u.wpisane)
            opis = u.istnieje ? QStringLiteral("(wpisane)")
                              : QStringLiteral("(wpisane; takiego urządzenia nie ma)");
        else if (u.tylkoZMapy)
            opis = u.istnieje ? QStringLiteral("(z pliku UrzadzeniaCOM.cfg)")
                              : QStringLiteral("(z pliku UrzadzeniaCOM.cfg; teraz go nie ma)");
        wpisz(ListaUrzadzen, w, KUrzadzenie, u.urzadzenie);
        wpisz(ListaUrzadzen, w, KStala, u.stalaNazwa);
        wpisz(ListaUrzadzen, w, KOpis, opis);
        wpisz(ListaUrzadzen, w, KProducent, u.producent);
        wpisz(ListaUrzadzen, w, KNumerSeryjny, u.numerSeryjny);
        wpisz(ListaUrzadzen, w, KUsb, u.usb);
        wpisz(ListaUrzadzen, w, KNumery, numeryTekstem(u.numery));
        // Matched by exact path; a device that comes back under another name is left unselected.
        if (u.urzadzenie == wybraneUrzadzenie)
            doWybrania = w;
    }
    ListaUrzadzen->resizeColumnsToContents();
    if (doWybrania >= 0)
        ListaUrzadzen->selectRow(doWybrania);
    else
        ListaUrzadzen->clearSelection();

    for (int n = 1; n <= NajwyzszyNumerPortu; ++n) {
        const int w = n - 1;
        wpisz(NumeryPortow, w, 0,
              n == wUzyciu ? QStringLiteral("%1 (w użyciu)").arg(n) : QString::number(n));
        wpisz(NumeryPortow, w, 1, UrzadzenieNumeru(mapa, n));
        // The third column tells whether the number comes from the map or from the default rule.
        wpisz(NumeryPortow, w, 2,
              mapa.contains(n) ? QStringLiteral("pliku UrzadzeniaCOM.cfg")
                               : QStringLiteral("domyślnie: /dev/ttyS i numer mniejszy o 1"));
    }
    NumeryPortow->resizeColumnsToContents();
    // Done here because the blocked selection signal did not run wybrano().
    Sprawdz->setEnabled(wybrane() != nullptr);
    if (!przypiszZZewnatrz_)
        Przypisz->setEnabled(wybrane() != nullptr);
    // Emitted on every refresh, since the choice may have vanished with its device.
    emit wyborZmieniony();
    // What was said of a device that has gone from the list is no longer true of anything shown.
    const bool stanBezUrzadzenia = !stanDotyczy_.isEmpty() && doWybrania < 0;
    if (stanBezUrzadzenia || Stan->text().isEmpty())
        pokazStan(ZachetaWyboru);
}

void OknoPortow::wybrano() {
    const UrzadzenieNaLiscie* u = wybrane();
    Sprawdz->setEnabled(u != nullptr);
    if (!przypiszZZewnatrz_)
        Przypisz->setEnabled(u != nullptr);
    emit wyborZmieniony();
    if (!u)
        return;
    // A device that already has a number offers that number.
    if (!u->numery.isEmpty())
        Numer->setValue(u->numery.first());
    // Only what needs no opening: opening toggles DTR, and that resets some devices.
    const QString otwarte = z_.otwarte ? z_.otwarte() : QString();
    // The device the program holds is never opened here; the status says it is in use instead.
    if (tenSam(u->urzadzenie, otwarte))
        pokazStan(QStringLiteral("Program ma to urządzenie otwarte: przez nie rozmawia z "
                                 "centralą."),
                  u->urzadzenie);
    else if (JestAdresemSieciowym(u->urzadzenie))
        pokazStan(OpisAdresuBezLaczenia(u->urzadzenie).join(QLatin1Char('\n')), u->urzadzenie);
    else
        pokazStan(OpisBezOtwierania(u->urzadzenie).join(QLatin1Char('\n')), u->urzadzenie);
}

void OknoPortow::sprawdz() {
    const UrzadzenieNaLiscie* u = wybrane();
    if (!u)
        return;
    const QString otwarte = z_.otwarte ? z_.otwarte() : QString();
    if (tenSam(u->urzadzenie, otwarte)) {
        pokazStan(QStringLiteral("Program ma to urządzenie otwarte: przez nie rozmawia z "
                                 "centralą."),
                  u->urzadzenie);
        return;
    }
    if (JestAdresemSieciowym(u->urzadzenie)) {
        // One network probe at a time; repeated clicks are ignored and the button stays off until
        // it ends.
        if (trwaSprawdzanie_)
            return;
        // Connecting may take seconds: a thread of its own does it, and the window hears of
        // the result when it ends (or never, when it has gone by then).
        const QString adres = u->urzadzenie;
        pokazStan(QStringLiteral("Łączenie z %1…").arg(adres), adres);
        trwaSprawdzanie_ = true;
        Sprawdz->setEnabled(false);
        // The thread writes the result and the finished handler reads it; shared ownership keeps
        // it alive for both. zbadajAdres is copied into the thread, so z_ is not read from it.
        // With this as the context, a window destroyed first never receives the result, and the
        // thread still deletes itself.
        auto wynik = std::make_shared<QStringList>();
        QThread* watek = QThread::create([wynik, adres, f = z_.zbadajAdres] { *wynik = f(adres); });
        connect(watek, &QThread::finished, this, [this, wynik, adres] {
            trwaSprawdzanie_ = false;
            // The selection may have changed while connecting; the status still names the probed
            // address.
            Sprawdz->setEnabled(wybrane() != nullptr);
            pokazStan(wynik->join(QLatin1Char('\n')), adres);
        });
        connect(watek, &QThread::finished, watek, &QObject::deleteLater);
        watek->start();
        return;
    }
    // A local device is probed on the window's thread, through z_.zbadaj.
    pokazStan(OpisDiagnozy(z_.zbadaj(u->urzadzenie)).join(QLatin1Char('\n')), u->urzadzenie);
}

void OknoPortow::dodaj() {
    const QString sciezka = Sciezka->text();
    // An empty field gives guidance rather than an entry.
    if (sciezka.isEmpty()) {
        pokazStan(QStringLiteral("Wpisz pełną ścieżkę urządzenia, na przykład /dev/pts/3, albo "
                                 "adres sieciowy, na przykład rfc2217://192.168.1.50:3001."));
        return;
    }
    if (JestAdresemSieciowym(sciezka)) {
        QString blad;
        // An address that cannot be parsed shows the parser's own message and is not added.
        if (!CzytajAdresSieciowy(sciezka, &blad)) {
            pokazStan(blad);
            return;
        }
    } else if (!sciezka.startsWith(QLatin1Char('/'))) {
        pokazStan(QStringLiteral("Ścieżka urządzenia musi być pełna (zaczynać się od /): %1")
                      .arg(sciezka));
        return;
    }
    // Duplicates are not stored; typed paths stay listed until the window is destroyed.
    if (!wpisane_.contains(sciezka))
        wpisane_ << sciezka;
    odswiez();
    // The row of the device: its own when it is new, else the one that already lists it.
    for (int w = 0; w < lista_.size(); ++w) {
        if (lista_[w].urzadzenie == sciezka || lista_[w].stalaNazwa == sciezka ||
            tenSam(lista_[w].urzadzenie, sciezka)) {
            ListaUrzadzen->selectRow(w);
            break;
        }
    }
}

void OknoPortow::przypisz() {
    const UrzadzenieNaLiscie* u = wybrane();
    if (!u)
        return;
    const int numer = Numer->value();
    // The stable name where there is one, so the number follows the adapter whatever ttyUSB number
    // it gets.
    const QString nazwa = NazwaDoMapy(*u);
    // Copied now because wybrane() points into lista_, which the odswiez() calls below replace.
    const QString urzadzenie = u->urzadzenie; // the list is read anew below
    if (const std::optional<QString> powod = NazwaNiePasujeDoMapy(nazwa)) {
        dialogi_.Komunikat(*powod);
        return;
    }
    // The map first: the port file alone would send the number where the map led before.
    if (!PrzypiszUrzadzenie(z_.katalogProgramu, numer, nazwa)) {
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku urządzeń.\r\n") +
                           SciezkaMapyUrzadzen(z_.katalogProgramu));
        return;
    }
    // Numer keeps 1..9, so '0' + numer is one digit, e.g. 3 gives '3'.
    if (!ZapiszPlikPortu(SciezkaPlikuPortu(z_.katalogProgramu),
                         QChar(QLatin1Char(char('0' + numer))))) {
        dialogi_.Komunikat(QStringLiteral("Nie udało się zapisać pliku portu.\r\n") +
                           SciezkaPlikuPortu(z_.katalogProgramu));
        return;
    }
    // The tables show the new mapping even if the connection below is refused.
    odswiez();
    // Without polacz only the files change and nothing waits; a refusal leaves czekaNaPolaczenie_
    // false.
    if (z_.polacz && !z_.polacz(numer)) {
        pokazStan(QStringLiteral("Port nr %1 prowadzi teraz do %2, ale trwa wymiana z centralą: "
                                 "po jej zakończeniu naciśnij jeszcze raz \"Przypisz i używaj\" "
                                 "(albo uruchom program ponownie).")
                      .arg(numer)
                      .arg(nazwa),
                  urzadzenie);
        return;
    }
    // The program opens the device now; until it has, nothing here opens it too (an open
    // toggles DTR). poPolaczeniu() says how it went.
    odswiez();
    pokazStan(QStringLiteral("Łączenie przez port nr %1 (%2)…").arg(numer).arg(nazwa), urzadzenie);
    // poPolaczeniu() acts only while this flag is set, and once per request.
    czekaNaPolaczenie_ = true;
}

// Called by the program when the requested line has opened or failed; calls with no request
// pending are ignored.
void OknoPortow::poPolaczeniu() {
    if (!czekaNaPolaczenie_)
        return;
    czekaNaPolaczenie_ = false;
    odswiez();
    // For the device now held open, sprawdz() reports that the program has it open and does not
    // open it.
    sprawdz();
}
