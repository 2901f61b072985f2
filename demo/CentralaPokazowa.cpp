/*
 * Runs the demo central. CentralaPokazowa owns a pseudo-terminal and hands each chunk of incoming
 * bytes to its EmulatorCentrali or its EmulatorTerminala, chosen by the speed the line is set to.
 * The frames the emulators report become a short, newest-first list of conversations and the times
 * of the last download, names run and terminal run. Each change restarts a half-second timer that
 * writes the memory file through ZawartoscPamieci. CzytajPamiec reads that file at start, and only
 * a file that is right in every line replaces the initial configuration.
 */
#include "demo/CentralaPokazowa.h"

#include "demo/Zrzut.h"
#include "link/Ramki.h"
#include "link/Zegar.h"
#include "model/Ustawienia.h"
#include "names/PlikNazw.h"
#include "transfer/OdczytKonfiguracji.h"

#include <QFile>
#include <QSaveFile>
#include <memory>
#include <termios.h>

namespace {
// CzytajPamiec refuses a file whose first line differs from this in any byte.
constexpr char NaglowekPamieci[] = "DIZ-256 centrala pokazowa 1";
// Both the hex line and zeZrzutu require exactly this many bytes; ZawartoscPamieci and
// JakPrzechowujeCentrala both build the long dump (opcje.dlugi) that this size expects.
constexpr int DlugoscZrzutuPamieci = 6901; // the long dump: all 256 zone names
// The real line: 2400 baud, 11 bits a byte.
constexpr int PredkoscLinii = 2400;

// An invalid time is written as an empty value, which czytajCzas reads back as an invalid
// QDateTime, so "never" survives a save and load.
QByteArray czas(const QDateTime& t) {
    return t.isValid() ? t.toString(Qt::ISODate).toLatin1() : QByteArray();
}

bool czytajCzas(const QByteArray& tekst, QDateTime& t) {
    if (tekst.isEmpty()) {
        t = QDateTime();
        return true;
    }
    t = QDateTime::fromString(QString::fromLatin1(tekst), Qt::ISODate);
    return t.isValid();
}

// The dump of the memory into a blank central, every record's index checked on the way.
std::optional<Konfiguracja> zeZrzutu(const QByteArray& zrzut, const Konfiguracja& wzor) {
    // Any other length is refused before parsing, so a truncated or padded dump never reaches
    // ParsujZrzut.
    if (zrzut.size() != DlugoscZrzutuPamieci)
        return std::nullopt;
    auto k = std::make_unique<Konfiguracja>(EmulatorCentrali::centralaFabryczna());
    // The executive-module list never comes over the line; the dump carries it all the same.
    k->ModulyWykonawcze = wzor.ModulyWykonawcze;
    const WynikParsowania w = ParsujZrzut(*k, zrzut);
    // A dump without its closing record, or with any record skipped as bad, is refused whole
    // rather than loaded in part.
    if (!w.koniecZrzutu || w.pominiete > 0)
        return std::nullopt;
    return *k;
}

// Picks the Polish plural by the count's last digits. 1 gives "ramka". A last digit of 2–4 gives
// "ramki", unless the last two digits are 12–14. Everything else gives "ramek". So 22 gives "22
// ramki", 12 gives "12 ramek" and 21 gives "21 ramek".
QString liczbaRamek(int n) {
    if (n == 1)
        return QStringLiteral("1 ramka");
    const int j = n % 10, d = n % 100;
    if (j >= 2 && j <= 4 && (d < 12 || d > 14))
        return QStringLiteral("%1 ramki").arg(n);
    return QStringLiteral("%1 ramek").arg(n);
}
} // namespace

// Sends k through a long dump and parses it back, so the result holds only what a dump carries, in
// the form the central stores it. If that fails, the factory central is returned.
Konfiguracja JakPrzechowujeCentrala(const Konfiguracja& k) {
    OpcjeZrzutu opcje;
    opcje.dlugi = true;
    const std::optional<Konfiguracja> p = zeZrzutu(ZrzutZModelu(k, opcje), k);
    return p ? *p : EmulatorCentrali::centralaFabryczna();
}

Konfiguracja PoczatkowaPamiecCentrali(const QString& plikUstawien, const QString& plikNazw) {
    auto k = std::make_unique<Konfiguracja>(EmulatorCentrali::centralaFabryczna());
    // Each file whole or not at all: a copy takes it first.
    {
        auto ustawienia = std::make_unique<Konfiguracja>(*k);
        if (WczytajUstawieniaZPliku(*ustawienia, plikUstawien).pelny())
            *k = *ustawienia;
    }
    {
        // Starts from k as the settings step left it, so a names file loaded whole keeps the
        // settings loaded before it.
        auto nazwy = std::make_unique<Konfiguracja>(*k);
        if (WczytajNazwyZPliku(*nazwy, plikNazw).rekordyKompletne)
            *k = *nazwy;
    }
    return JakPrzechowujeCentrala(*k);
}

QByteArray ZawartoscPamieci(const PamiecCentrali& p) {
    OpcjeZrzutu opcje;
    opcje.dlugi = true;
    // Six lines, each closed by CR LF, in the order CzytajPamiec checks them: the header, the
    // download mode, three times, and the dump in hex.
    QByteArray d = QByteArray(NaglowekPamieci) + "\r\n";
    d += "tryb Downloadingu=" + QByteArray(p.trybPobierania ? "1" : "0") + "\r\n";
    d += "ostatnie nadawanie=" + czas(p.ostatnieNadawanie) + "\r\n";
    d += "ostatnie nazwy=" + czas(p.ostatnieNazwy) + "\r\n";
    d += "ostatnie nazwy terminala=" + czas(p.ostatnieNazwyTerminala) + "\r\n";
    d += "pamiec=" + ZrzutZModelu(p.konfiguracja, opcje).toHex() + "\r\n";
    return d;
}

std::optional<PamiecCentrali> CzytajPamiec(const QByteArray& zawartosc) {
    // Splitting on LF alone leaves the CR on each line and an empty seventh part after the last
    // LF; both are checked.
    const QList<QByteArray> linie = zawartosc.split('\n');
    // Six lines, each ended by CR LF, and nothing after them.
    if (linie.size() != 7 || !linie.back().isEmpty())
        return std::nullopt;
    QList<QByteArray> wartosci;
    const char* klucze[] = {nullptr,           "tryb Downloadingu=",        "ostatnie nadawanie=",
                            "ostatnie nazwy=", "ostatnie nazwy terminala=", "pamiec="};
    for (int i = 0; i < 6; ++i) {
        QByteArray linia = linie[i];
        if (!linia.endsWith('\r'))
            return std::nullopt;
        linia.chop(1);
        if (i == 0) {
            if (linia != NaglowekPamieci)
                return std::nullopt;
            continue;
        }
        if (!linia.startsWith(klucze[i]))
            return std::nullopt;
        wartosci << linia.mid(qstrlen(klucze[i]));
    }
    PamiecCentrali p;
    // Only exactly "0" or "1" is accepted for the download switch.
    if (wartosci[0] != "0" && wartosci[0] != "1")
        return std::nullopt;
    p.trybPobierania = wartosci[0] == "1";
    if (!czytajCzas(wartosci[1], p.ostatnieNadawanie) ||
        !czytajCzas(wartosci[2], p.ostatnieNazwy) ||
        !czytajCzas(wartosci[3], p.ostatnieNazwyTerminala))
        return std::nullopt;
    const QByteArray& hex = wartosci[4];
    // Two hex digits a byte, so the line must be exactly twice the dump's length.
    if (hex.size() != 2 * DlugoscZrzutuPamieci)
        return std::nullopt;
    for (char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    // The executive modules are the dump's closing record.
    const QByteArray zrzut = QByteArray::fromHex(hex);
    auto wzor = std::make_unique<Konfiguracja>(EmulatorCentrali::centralaFabryczna());
    std::optional<Konfiguracja> k = zeZrzutu(zrzut, *wzor);
    if (!k)
        return std::nullopt;
    p.konfiguracja = *k;
    return p;
}

// Starts from poczatkowa. A readable memory file then replaces the configuration, the download
// mode and the times. An unreadable one leaves the start values and is noted at the top of the
// conversation list.
CentralaPokazowa::CentralaPokazowa(QString sciezkaPamieci, Konfiguracja poczatkowa, Zegar& zegar,
                                   QObject* rodzic)
    : QObject(rodzic), sciezkaPamieci_(std::move(sciezkaPamieci)),
      poczatkowa_(std::move(poczatkowa)), zegar_(zegar), centrala_(nullptr, this),
      terminal_(nullptr, this) {
    centrala_.numer = NumerCentraliPokazowej.toLatin1();
    centrala_.konfiguracja = poczatkowa_;
    // A read-back brings all it holds: the dump with every zone name, as its memory keeps them.
    centrala_.opcjeZrzutu.dlugi = true;
    // A program left open polls it every second: what it got is kept for the last conversations
    // only.
    centrala_.najwiecejRamek = NajwiecejRamekPokazowej;
    centrala_.ustawTempo(PredkoscLinii);
    // The memory of the last run, when there is one and it is whole.
    QFile plik(sciezkaPamieci_);
    // A missing file is a first run. Only a file that exists but cannot be opened or parsed sets
    // pamiecNieczytelna_.
    if (plik.exists()) {
        std::optional<PamiecCentrali> p;
        if (plik.open(QIODevice::ReadOnly))
            p = CzytajPamiec(plik.readAll());
        if (p) {
            centrala_.konfiguracja = p->konfiguracja;
            centrala_.trybPobierania = p->trybPobierania;
            ostatnieNadawanie_ = p->ostatnieNadawanie;
            ostatnieNazwy_ = p->ostatnieNazwy;
            ostatnieNazwyTerminala_ = p->ostatnieNazwyTerminala;
        } else {
            pamiecNieczytelna_ = true;
        }
    }
    if (pamiecNieczytelna_)
        rozmowy_ << QStringLiteral("Pamięć z poprzedniego pokazu nieczytelna: ustawienia "
                                   "początkowe");

    // Frame n of a transfer: refused, or its answer damaged; in a read-back, the dump's record n.
    centrala_.odrzucaj = [this](int, const QByteArray&) {
        // These hooks use ramkaTransferu_, which ramkaCentrali advances on ramkaOdebrana before
        // the emulator answers. So n counts from the last poll, not from the emulator's own frame
        // numbers.
        return odrzucana_ > 0 && ramkaTransferu_ == odrzucana_;
    };
    centrala_.psujOdpowiedz = [this](int, const QByteArray&) {
        return uszkodzona_ > 0 && ramkaTransferu_ == uszkodzona_;
    };
    // In a read-back the same n picks which record of the dump the emulator damages.
    centrala_.uszkodzonyRekordZrzutu = [this] { return uszkodzona_; };
    connect(&centrala_, &EmulatorCentrali::ramkaOdebrana, this, &CentralaPokazowa::ramkaCentrali);
    connect(&terminal_, &EmulatorTerminala::ramkaOdebrana, this, &CentralaPokazowa::ramkaTerminala);
    // Single-shot and restarted by every zmieniono, so a burst of stored frames leads to one write
    // 500 ms after the last.
    zapis_.setSingleShot(true);
    zapis_.setInterval(500);
    connect(&zapis_, &QTimer::timeout, this, [this] { zapisz(); });
    nowyPty();
}

CentralaPokazowa::~CentralaPokazowa() {
    // Unsaved changes are written at once, because the timer that would write them goes away with
    // the object.
    if (niezapisana_)
        zapisz();
    centrala_.podlacz(nullptr);
    terminal_.podlacz(nullptr);
}

QString CentralaPokazowa::sciezkaUrzadzenia() const {
    return linia_ ? linia_->sciezkaUrzadzenia() : QString();
}

bool CentralaPokazowa::dziala() const {
    return linia_ && linia_->dziala();
}

void CentralaPokazowa::nowyPty() {
    // Each call opens a new pseudo-terminal with a new device path and points both emulators at
    // it. For the central this also clears any half-read frame. The previous Pty is destroyed when
    // linia_ is replaced.
    auto linia = std::make_unique<Pty>();
    connect(linia.get(), &Pty::odebrano, this, &CentralaPokazowa::odebrano);
    centrala_.podlacz(linia.get());
    terminal_.podlacz(linia.get());
    linia_ = std::move(linia);
}

void CentralaPokazowa::odebrano(const QByteArray& dane) {
    // Who listens follows the line's speed: the central's 2400 baud, the terminal's 9600 and
    // up. (A pseudo-terminal keeps the speed it was set to, but never a parity bit.)
    termios t{};
    // Any speed other than 2400 baud read from the line's termios goes to the terminal. If the
    // settings cannot be read, the bytes go to the central.
    const bool terminal = linia_ && linia_->ustawieniaLinii(t) && cfgetispeed(&t) != speed_t(B2400);
    if (terminal) {
        // The terminal's pace is the speed the terminal run set.
        terminal_.ustawTempo(bezOpoznien_ ? 0 : PredkoscZUstawien(t));
        terminal_.przyjmij(dane);
    } else
        centrala_.przyjmij(dane);
}

void CentralaPokazowa::ustawTrybPobierania(bool wlaczony) {
    // Setting the same value again neither marks the memory unsaved nor emits zmiana.
    if (centrala_.trybPobierania == wlaczony)
        return;
    centrala_.trybPobierania = wlaczony;
    zmieniono();
}

void CentralaPokazowa::ustawBezOpoznien(bool wlaczone) {
    bezOpoznien_ = wlaczone;
    // Turning delays off gives the central its 2400-baud pace back. The terminal's pace is set
    // again from the line speed when its next bytes arrive.
    centrala_.ustawTempo(wlaczone ? 0 : PredkoscLinii);
    if (wlaczone)
        terminal_.ustawTempo(0);
    emit zmiana();
}

void CentralaPokazowa::ustawMilczenie(bool wlaczone) {
    centrala_.milczy = wlaczone;
    terminal_.milczPoRamce = wlaczone ? 0 : -1;
    emit zmiana();
}

void CentralaPokazowa::ustawRozlaczenie(bool rozlaczona) {
    // Asking for the state the line already has does nothing, so no duplicate event or new path
    // appears.
    if (rozlaczona == !dziala())
        return;
    if (rozlaczona) {
        linia_->zamknij();
        zdarzenie(QStringLiteral("kabel wyciągnięty"));
    } else {
        nowyPty();
        zdarzenie(QStringLiteral("kabel podłączony"));
    }
    emit zmiana();
    // Only putting the cable back announces a path, which the program must open anew.
    if (!rozlaczona)
        emit nowaLinia(sciezkaUrzadzenia());
}

void CentralaPokazowa::przywrocPoczatkowe() {
    // Resets the memory, the mode and the times. The frame counter and the fault switches stay as
    // they are. The reset is saved like any other change.
    centrala_.konfiguracja = poczatkowa_;
    centrala_.trybPobierania = false;
    ostatnieNadawanie_ = ostatnieNazwy_ = ostatnieNazwyTerminala_ = QDateTime();
    zdarzenie(QStringLiteral("ustawienia początkowe przywrócone"));
    zmieniono();
}

bool CentralaPokazowa::zapisz() {
    zapis_.stop();
    PamiecCentrali p;
    p.konfiguracja = centrala_.konfiguracja;
    p.trybPobierania = centrala_.trybPobierania;
    p.ostatnieNadawanie = ostatnieNadawanie_;
    p.ostatnieNazwy = ostatnieNazwy_;
    p.ostatnieNazwyTerminala = ostatnieNazwyTerminala_;
    // QSaveFile replaces the memory file only on commit, so a failed write leaves the previous
    // file in place.
    QSaveFile plik(sciezkaPamieci_);
    const bool zapisano =
        plik.open(QIODevice::WriteOnly) && plik.write(ZawartoscPamieci(p)) >= 0 && plik.commit();
    if (zapisano) {
        niezapisana_ = false;
        bladZapisu_ = false;
    } else if (!bladZapisu_) {
        // What it was sent stays for this run only: said once, not at every change.
        bladZapisu_ = true;
        zdarzenie(QStringLiteral("pamięci nie udało się zapisać do pliku ") + sciezkaPamieci_);
        emit zmiana();
    }
    return zapisano;
}

void CentralaPokazowa::zmieniono() {
    niezapisana_ = true;
    zapis_.start();
    emit zmiana();
}

void CentralaPokazowa::rozmowa(const QString& rodzaj) {
    const QString teraz = zegar_.czasLokalny().toString(QStringLiteral("HH:mm:ss"));
    // A frame of the same kind as the open conversation rewrites the top entry in place, keeping
    // its start time; a third frame turns "14:05:07 odczyt konfiguracji (2 ramki)" into "(3
    // ramki)". A poll or an event clears otwartaRozmowa_, so the next frame starts a new entry.
    if (otwartaRozmowa_ == rodzaj && !rozmowy_.isEmpty()) {
        ++ramekRozmowy_;
        rozmowy_.first() = czasRozmowy_ + QLatin1Char(' ') + rodzaj + QStringLiteral(" (") +
                           liczbaRamek(ramekRozmowy_) + QLatin1Char(')');
        return;
    }
    otwartaRozmowa_ = rodzaj;
    ramekRozmowy_ = 1;
    czasRozmowy_ = teraz;
    dopisz(teraz + QLatin1Char(' ') + rodzaj + QStringLiteral(" (1 ramka)"));
}

void CentralaPokazowa::zdarzenie(const QString& co) {
    dopisz(zegar_.czasLokalny().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + co);
    // Without this, the next frame of the old kind would rewrite this event line, which is now on
    // top.
    otwartaRozmowa_.clear();
}

void CentralaPokazowa::dopisz(const QString& wpis) {
    rozmowy_.prepend(wpis);
    while (rozmowy_.size() > NajwiecejRozmow)
        rozmowy_.removeLast();
}

void CentralaPokazowa::ramkaCentrali(const QByteArray& ramka) {
    if (ramka.size() < 2)
        return;
    const quint8 rozkaz = static_cast<quint8>(ramka[1]);
    // Taken before the emulator answers, to tell afterwards whether this frame was stored.
    const int zapisanePrzed = centrala_.zapisaneRamki;
    switch (rozkaz) {
    case RozkazPytanie:
        // Polls are not listed: one a second would push everything else out.
        ramkaTransferu_ = 0;
        otwartaRozmowa_.clear();
        return;
    case RozkazZegar:
        // The clock frame is listed but not counted in ramkaTransferu_, so fault numbers skip it.
        rozmowa(QStringLiteral("zegar nastawiony"));
        break;
    case RozkazNumerCentrali:
        ++ramkaTransferu_;
        rozmowa(QStringLiteral("numer centrali"));
        break;
    case RozkazOdczytKonfiguracji:
        ++ramkaTransferu_;
        rozmowa(QStringLiteral("odczyt konfiguracji"));
        break;
    case RozkazParametry:
    case RozkazWyjscia:
    case RozkazModulyAlarmowe:
    case RozkazDefinicjeLinii:
    case RozkazGrupy:
        ++ramkaTransferu_;
        rozmowa(QStringLiteral("nadawanie konfiguracji"));
        break;
    case RozkazNazwaStrefy:
    case RozkazNazwaGrupy:
    case RozkazNazwaAlarmu:
    case RozkazNumeryZastepcze:
        ++ramkaTransferu_;
        rozmowa(QStringLiteral("nazwy i numery zastępcze"));
        break;
    default:
        ++ramkaTransferu_;
        rozmowa(QStringLiteral("ramka nieznana"));
        break;
    }
    // The frame is answered (and stored) after this signal: what it stored is seen on the next
    // pass of the event loop.
    QTimer::singleShot(0, this, [this, rozkaz, zapisanePrzed] {
        // zapisaneRamki grows only when the emulator keeps a frame. A refused or damaged frame
        // therefore refreshes the window but changes neither the times nor the file.
        if (centrala_.zapisaneRamki != zapisanePrzed) {
            const QDateTime teraz = zegar_.czasLokalny();
            // A stored command from RozkazParametry to RozkazGrupy dates the last download; any
            // other stored command dates the last names run.
            if (rozkaz >= RozkazParametry && rozkaz <= RozkazGrupy)
                ostatnieNadawanie_ = teraz;
            else
                ostatnieNazwy_ = teraz;
            zmieniono();
        } else {
            emit zmiana();
        }
    });
}

void CentralaPokazowa::ramkaTerminala(const QByteArray&) {
    // Every terminal frame is listed, dated and saved; its content is not looked at.
    rozmowa(QStringLiteral("nazwy do terminala"));
    ostatnieNazwyTerminala_ = zegar_.czasLokalny();
    zmieniono();
}
