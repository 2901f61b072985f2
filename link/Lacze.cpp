#include "link/Lacze.h"

#include "link/Pytanie.h"
#include "link/Ramki.h"
#include "link/Urzadzenia.h"
#include "model/Dialogi.h"
#include "model/Kodowanie.h"

#include <QCoreApplication>

const QByteArray ZnacznikBledu = DoCp1250(QStringLiteral("Błąd"));

PortyZegary::PortyZegary(std::unique_ptr<PortSzeregowy> port, QObject* rodzic)
    : QObject(rodzic), port_(std::move(port)) {
    port_->setParent(nullptr);
    CzasPytania.setInterval(1000);
    CzasPytania.setSingleShot(false);
}

Lacze::Lacze(PortyZegary& porty, Zegar& zegar, Dialogi& dialogi, QString katalogProgramu,
             QObject* rodzic)
    : QObject(rodzic), porty_(porty), zegar_(zegar), dialogi_(dialogi),
      katalog_(std::move(katalogProgramu)) {
    // A pulled cable closes the port: only OtworzPort, which a names run calls when this flag is
    // set, opens and identifies the central again.
    connect(&porty_.Comm2(), &PortSzeregowy::zerwany, this, [this] { S.BrakPolaczenia = true; });
}

void Lacze::PrzetworzZdarzenia() {
    ZliczPetle();
    QCoreApplication::processEvents();
}

void Lacze::DodajDoSumy(int a) { ::DodajDoSumy(S.SumaKontrolna, a); }

bool Lacze::Wyslij(const QByteArray& bajty) {
    // What a closed port refused never went out: the listener is not told of it.
    const bool wyslane = port().zapisz(bajty);
    if (podsluch_ && wyslane)
        podsluch_->wyslano(zegar_.teraz(), bajty);
    return wyslane;
}

bool Lacze::Czytaj(QByteArray& dane) {
    const qsizetype bylo = dane.size();
    const bool ok = port().czytaj(dane);
    if (podsluch_ && dane.size() > bylo)
        podsluch_->odebrano(zegar_.teraz(), dane.mid(bylo));
    return ok;
}

void Lacze::ZglosCzasMinal() {
    if (podsluch_)
        podsluch_->czasMinal(zegar_.teraz());
}

bool Lacze::OproznijWejscie() {
    if (podsluch_) {
        QByteArray nieprzeczytane;
        if (port().czytaj(nieprzeczytane) && !nieprzeczytane.isEmpty())
            podsluch_->odrzucono(zegar_.teraz(), nieprzeczytane);
    }
    S.BuforWejsciowy.clear();
    return port().oproznijBufory();
}

bool Lacze::WyslijRozkaz(quint8 rozkaz) {
    // Anything the central sent before is lost.
    const bool oproznione = OproznijWejscie();
    S.SumaKontrolna = 0;
    const bool wyslane = oproznione && Wyslij(RamkaRozkazu(rozkaz, S.NrCentrali));
    S.SumaKontrolna = 0;
    return wyslane;
}

bool Lacze::WyslijBlok(quint8 rozkaz, const quint8* bajty, int n) {
    const char naglowek[] = {static_cast<char>(StartRamki), static_cast<char>(rozkaz),
                             static_cast<char>(S.NrCentrali)};
    if (!Wyslij(QByteArray(naglowek, 3)))
        return false;
    S.SumaKontrolna = 0;
    DodajDoSumy(S.NrCentrali + rozkaz);
    for (int k = 0; k < n; ++k) {
        PokazProcent(8);
        if (!Wyslij(QByteArray(1, static_cast<char>(bajty[k]))))
            return false;
        DodajDoSumy(bajty[k]);
    }
    return Wyslij(QByteArray(1, static_cast<char>(S.SumaKontrolna)));
}

bool Lacze::WyslijTekst(const QByteArray& naglowek) {
    if (!naglowek.isEmpty() && !Wyslij(naglowek))
        return false;
    if (S.TrybNadawania != TrybNazwyGrupIAlarmow && S.TrybNadawania != TrybNazwyStref)
        return true;
    const QByteArray pole = PoleNazwy(S.TekstNazwy);
    for (char c : pole) {
        // The window stays live while a long name run goes out, one character at a time.
        PrzetworzZdarzenia();
        if (!Wyslij(QByteArray(1, c)))
            return false;
        DodajDoSumy(static_cast<quint8>(c));
    }
    return Wyslij(QByteArray(1, static_cast<char>(S.SumaKontrolna)));
}

WynikOdbioru Lacze::Odbierz(int n) {
    // The second the central has to answer, and on a network line the margin for the way there
    // and back on top of it.
    const qint64 termin = zegar_.teraz() + 1000 + port().zapasCzasuMs();
    S.Odebrane.clear();
    // Nothing to take: the byte codes below would have no character to come from.
    if (n < 1)
        return WynikOdbioru::Odebrano;
    for (bool pierwszy = true;; pierwszy = false) {
        PrzetworzZdarzenia();
        // What has come is taken before the deadline is looked at: a wait that was held up (a
        // window of the desktop, a slow machine) still finds the answer that came meanwhile, and
        // only bytes that are not there make a time-out.
        if (!Czytaj(S.BuforWejsciowy)) {
            if (pierwszy)
                return WynikOdbioru::BladPortu;
            // The device vanished while we waited: the receive ends as a time-out.
            ZglosCzasMinal();
            S.Odebrane = ZnacznikBledu;
            S.PierwszyBajt = 255;
            S.DrugiBajt = 255;
            return WynikOdbioru::CzasMinal;
        }
        if (S.BuforWejsciowy.size() >= n)
            break;
        if ((!pierwszy && zegar_.teraz() >= termin) || przerwane()) {
            ZglosCzasMinal();
            S.Odebrane = ZnacznikBledu;
            S.PierwszyBajt = 255;
            S.DrugiBajt = 255;
            return WynikOdbioru::CzasMinal;
        }
        zegar_.uspij(termin, &port(), stop_);
    }
    // Surplus bytes stay for the next receive.
    S.Odebrane = S.BuforWejsciowy.left(n);
    S.BuforWejsciowy.remove(0, n);
    const auto bajt = [this](int i) { return static_cast<quint8>(S.Odebrane[i]); };
    S.PierwszyBajt = bajt(0);
    if (n == 1) {
        S.DrugiBajt = 255;
        S.TrzeciBajt = 255;
    } else {
        S.DrugiBajt = bajt(1);
        if (n >= 3)
            S.TrzeciBajt = bajt(2);
    }
    return WynikOdbioru::Odebrano;
}

void Lacze::Zbieraj(int ms) {
    PrzetworzZdarzenia();
    if (przerwane())
        return;
    if (watekWylaczny_)
        zegar_.drzemka(ms);
    else
        zegar_.uspij(zegar_.teraz() + ms, nullptr, stop_);
}

void Lacze::Czekaj(int sekundy) {
    const qint64 termin = zegar_.teraz() + 1000LL * sekundy;
    for (;;) {
        PrzetworzZdarzenia();
        if (zegar_.teraz() >= termin || przerwane())
            return;
        zegar_.uspij(termin, nullptr, stop_);
    }
}

void Lacze::PokazProcent(double dzielnik) {
    ++S.LicznikPostepu;
    // The display is told when its text changes, not for every byte: from the engine's thread
    // each emission is an event for the windows' thread.
    const QString tekst =
        QStringLiteral(" %1%").arg(static_cast<int>(S.LicznikPostepu / dzielnik));
    if (tekst != ostatniProcent_) {
        ostatniProcent_ = tekst;
        emit procent(tekst);
    }
    PrzetworzZdarzenia();
}

QString Lacze::urzadzeniePortu(int numer) const {
    return UrzadzenieLinii(katalog_, numer, zastepcze_);
}

void Lacze::OtworzPort(bool poCichu) {
    CzasPytania().stop();
    ZapomnijCentrale();
    if (port().otwarty())
        port().zamknij();
    // From here on a step that fails is skipped: with a port that cannot be opened every attempt
    // below fails at once, without waiting.
    port().otworz(urzadzeniePortu(S.NumerPortu), UstawieniaCentrali());
    const int najwiecejProb = poCichu ? 2 : 10;
    for (int proby = 0;;) {
        WyslijRozkaz(RozkazPytanie);
        Odbierz(2);
        // The answer to the poll is four bytes: 255 and the poll's code, then 255 and the state.
        // Two bytes of another shape are no answer: the attempt counts as a silent one.
        bool odpowiedz = !CzasMinal() && S.Odebrane.size() == 2 &&
                         S.PierwszyBajt == StartRamki && S.DrugiBajt == RozkazPytanie;
        if (odpowiedz) {
            Odbierz(2);
            odpowiedz = !CzasMinal() && S.PierwszyBajt == StartRamki && S.DrugiBajt != StartRamki;
        }
        if (!odpowiedz) {
            // Stopped: the line is opened anew by whatever needs it next.
            if (++proby < najwiecejProb && !przerwane())
                continue;
            S.BrakPolaczenia = true;
            return;
        }
        if (S.DrugiBajt == RozkazOdczytKonfiguracji) {
            // The number is asked for the next time the central answers outside that mode. The
            // line itself works: nothing is to be opened anew.
            S.BrakPolaczenia = false;
            if (!poCichu)
                dialogi_.Komunikat(QStringLiteral("Centrala jest w opcji Downloadingu"));
            return;
        }
        IdentyfikujCentrale();
        CzasPytania().start();
        S.BrakPolaczenia = false;
        return;
    }
}

bool Lacze::IdentyfikujCentrale() {
    // Characters 2..5 of the seven-byte answer are the central's number. An answer cut short
    // names no central: a number made up of what is missing would file the work under another.
    S.PytacONumer = false;
    WyslijRozkaz(RozkazNumerCentrali);
    if (Odbierz(7) != WynikOdbioru::Odebrano || !KsztaltOdpowiedziNaNumer(S.Odebrane)) {
        // Seven bytes of another shape are not the central's number (noise, the tail of a
        // dump): the number stays unknown, and no digit is made up of them.
        S.NumerCentraliTekst.clear();
        return false;
    }
    QString numer;
    for (int i = 1; i <= 4; ++i) {
        const char c = S.Odebrane[i];
        numer += (c >= '0' && c <= '9') ? QChar::fromLatin1(c) : QLatin1Char('0');
    }
    S.NumerCentraliTekst = numer;
    urzadzenieNumeru_ = port().otwarteUrzadzenie();
    return true;
}
