// Names and substitute numbers to the central ("&KWR") on an in-memory line with a clock that
// never really waits: the steps of modes 1, 2 and 4 byte by byte, and whole runs with a central
// that answers, falls silent, is not in download mode, or loses its port.
#include "link/Lacze.h"
#include "link/Ramki.h"
#include "model/Teksty.h"
#include "transfer/NadajDoCentrali.h"
#include "transfer/NadajNazwy.h"
#include "transfer/OdczytKonfiguracji.h"
#include "wspolne/RozmowcyPamieciowi.h"
#include "wspolne/StanowiskoLacza.h"
#include "wspolne/Zrzut.h"

#include <gtest/gtest.h>

namespace {

// What a run that did not get everything across adds to its message.
const QString NadajNazwyPonownie = QStringLiteral(
    "\n\nCentrala może mieć teraz tylko część nowych nazw i numerów zastępczych: nadaj nazwy "
    "ponownie.");

// A name frame as the central must see it: ASCII names only, so the bytes are the letters.
QByteArray ramkaNazwy(int kod, int indeks, const QByteArray& nazwa) {
    // The expected frame is 255, the command code, 0 and the index, followed by the name bytes;
    // the leading spaces of " Grupa 1" and the trailing space of "Alarm 3 " never reach the frame.
    QByteArray r = Bajty({255, kod, 0, indeks}) + nazwa;
    // Pads the name field to 16 bytes with 255; a name longer than 16 bytes is not cut here, so
    // callers pass short ASCII names.
    while (r.size() < 4 + 16)
        r.append(char(255));
    // The checksum is the sum modulo 256 of every byte after the leading 255. For an empty zone
    // name: 48 + 0 + 0 + 16 × 255 = 4128, and 4128 mod 256 = 32.
    int suma = 0;
    for (int i = 1; i < r.size(); ++i)
        suma = (suma + quint8(r[i])) % 256;
    return r + char(suma);
}

// Names that fit a frame, every change flag set, substitute numbers equal to the addresses.
Konfiguracja wzorzec() {
    // Built fresh for each case, because every run clears the flags of the names it sends.
    Konfiguracja k;
    for (int g = 1; g <= 16; ++g) {
        // The leading space and the padding to 16 let the cases check that the frame carries the
        // trimmed name.
        k.Grupy[g].NazwaGrupy = UstawDlugosc(QStringLiteral(" Grupa %1").arg(g), 16);
        k.Grupy[g].ZmianaGrupy = true;
    }
    for (int t = 1; t <= 7; ++t) {
        // The trailing space here is likewise absent from the expected alarm frames.
        k.NazwyAlarmow[t].NazwaAlarmu = QStringLiteral("Alarm %1 ").arg(t);
        k.NazwyAlarmow[t].ZmianaAlarmu = true;
    }
    for (int z = 1; z <= 256; ++z) {
        // Record z is named after zone z − 1, which is also the index its frame carries: record 1
        // goes out as index 0.
        k.NazwyStref[z].NazwaStrefy = UstawDlugosc(QStringLiteral("Strefa %1").arg(z - 1), 40);
        k.NazwyStref[z].ZmianaStrefy = true;
        for (int l = 1; l <= 8; ++l)
            k.NazwyStref[z].ZmianaLinii[l] = true;
        // Each substitute number equals its zone's address, so the expected number bytes of record
        // z are z − 1.
        k.NumeryZastepcze[z] = qint16(z - 1);
    }
    return k;
}

// The fixture is an in-memory line with a clock that only advances. Every byte the link writes
// goes straight to the in-memory central, which keeps the frames it received.
class NazwyDoCentrali : public ::testing::Test {
protected:
    // Members are built in declaration order, so s, centrala and dialogi already exist when lacze
    // is handed s.porty, s.zegar and dialogi.
    NazwyDoCentrali()
        : s(), centrala(s.port), dialogi(), lacze(s.porty, s.zegar, dialogi, QString()) {}

    void SetUp() override {
        s.otworzLinie();
        // The hook sees each write before the central does, so it can count the writes made while
        // the poll timer was still running.
        s.port.naZapis = [this](const QByteArray& dane) {
            // No poll may come between the run's frames.
            if (lacze.CzasPytania().isActive())
                ++zapisowPrzyCzasie;
            centrala.dane(dane);
        };
        // Marks the line as opened on port 1 before any run starts.
        lacze.S.NumerPortu = 1;
        // The central was identified when the line was opened.
        lacze.S.PytacONumer = false;
        // With the poll timer running before the run, a run must stop it for its frames
        // (zapisowPrzyCzasie stays 0) and start it again afterwards.
        lacze.CzasPytania().start();
        k = wzorzec();
    }

    // A whole run: the checks and the poll, then modes 1, 2 and 4, then the end message.
    WynikNazw uruchom() { return NadajNazwy(lacze, k, dialogi, widok); }

    // Picks out the received frames by their command byte, which is the second byte of every
    // frame.
    QList<QByteArray> ramkiRozkazu(int kod) const {
        QList<QByteArray> wynik;
        for (const QByteArray& r : centrala.ramki)
            if (quint8(r[1]) == kod)
                wynik << r;
        return wynik;
    }

    StanowiskoLacza s;
    CentralaPamieciowa centrala;
    DialogiTestowe dialogi;
    // The link with its own dialogs, so that the central's messages can be told apart.
    Lacze lacze;
    WidokTestowy widok;
    Konfiguracja k;
    // Counts the writes that happened while the poll timer was active; a run that stops the timer
    // first leaves it at 0.
    int zapisowPrzyCzasie = 0;
};

// ---- The steps -------------------------------------------------------------------------------

TEST_F(NazwyDoCentrali, StepsOfModesOneAndTwoAsTable) {
    // Each case gives the mode, step and zone record before one call, the expected single frame,
    // and the state after that call.
    struct Przypadek {
        const char* opis;
        int tryb, krok, indeks;
        QByteArray ramka; // empty: no frame
        int trybPo, krokPo, indeksPo;
        // This is the last value the bar was set to during the call.
        int pasek; // -1: the bar not moved
        bool widocznyPo;
    };
    // Steps 1–16 send group g with code 49, and steps 17–21 send alarm types 3–7 with code 57, one
    // step per frame. Alarm type 7 switches to mode 2 at step 22. In mode 2, record r goes out
    // with code 48 as index r − 1, and the bar reads r + 21 (253 → 274).
    const QList<Przypadek> przypadki = {
        {"group 1", 1, 1, 1, ramkaNazwy(49, 1, "Grupa 1"), 1, 2, 1, 2, true},
        {"group 16", 1, 16, 1, ramkaNazwy(49, 16, "Grupa 16"), 1, 17, 1, 17, true},
        {"alarm type 3 carries index 3", 1, 17, 1, ramkaNazwy(57, 3, "Alarm 3"), 1, 18, 1, 18,
         true},
        {"alarm type 7 ends mode 1", 1, 21, 1, ramkaNazwy(57, 7, "Alarm 7"), 2, 22, 1, 22, true},
        {"zone record 1 is zone index 0", 2, 22, 1, ramkaNazwy(48, 0, "Strefa 0"), 2, 22, 2, 22,
         true},
        {"zone record 253 hides the bar", 2, 22, 253, ramkaNazwy(48, 252, "Strefa 252"), 2, 22, 254,
         274, false},
        {"zone record 254 is the last", 2, 22, 254, ramkaNazwy(48, 253, "Strefa 253"), 2, 22, 255,
         275, true},
        {"a step out of range passes to mode 2", 1, 0, 1, {}, 2, 0, 1, -1, true},
        {"a zone out of range ends the zones", 2, 22, 255, {}, 2, 22, 255, -1, true},
    };
    // Model, frames and view are reset per case so that a flag cleared by one case cannot change
    // the next.
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        k = wzorzec();
        centrala.ramki.clear();
        widok = WidokTestowy();
        lacze.S.TrybNadawania = p.tryb;
        PrzebiegNazw przebieg;
        przebieg.KrokNazw = p.krok;
        przebieg.IndeksStrefy = p.indeks;
        NadajDoCentrali(lacze, k, przebieg, widok);
        if (p.ramka.isEmpty()) {
            EXPECT_TRUE(centrala.ramki.isEmpty());
        } else {
            ASSERT_EQ(centrala.ramki.size(), 1);
            EXPECT_EQ(centrala.ramki[0].toHex(' '), p.ramka.toHex(' '));
        }
        EXPECT_EQ(lacze.S.TrybNadawania, p.trybPo);
        EXPECT_EQ(przebieg.KrokNazw, p.krokPo);
        EXPECT_EQ(przebieg.IndeksStrefy, p.indeksPo);
        // QList::value with a default yields the last bar value, or -1 when the call never moved
        // the bar.
        EXPECT_EQ(widok.paski.value(widok.paski.size() - 1, -1), p.pasek);
        EXPECT_EQ(widok.widoczny, p.widocznyPo);
        // The central answers every frame here, so no case may count a name as unanswered.
        EXPECT_EQ(przebieg.nazwBezOdpowiedzi, 0);
    }
}

TEST_F(NazwyDoCentrali, AnsweredNameLosesItsFlagAndOnlyThatOne) {
    // One call in mode 1 sends one name, the one for the current step.
    lacze.S.TrybNadawania = TrybNazwyGrupIAlarmow;
    PrzebiegNazw p;
    p.KrokNazw = 17; // alarm type 3
    NadajDoCentrali(lacze, k, p, widok);
    EXPECT_FALSE(k.NazwyAlarmow[3].ZmianaAlarmu);
    EXPECT_TRUE(k.NazwyAlarmow[4].ZmianaAlarmu);
    EXPECT_TRUE(k.Grupy[16].ZmianaGrupy);
    // In mode 2 the record index, not the step, picks the name; the step left over from mode 1
    // does not matter.
    lacze.S.TrybNadawania = TrybNazwyStref;
    p.IndeksStrefy = 5;
    NadajDoCentrali(lacze, k, p, widok);
    EXPECT_FALSE(k.NazwyStref[5].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[4].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[6].ZmianaStrefy);
    // Line names do not go to the central; their flags are not touched.
    for (int l = 1; l <= 8; ++l)
        EXPECT_TRUE(k.NazwyStref[5].ZmianaLinii[l]);
}

TEST_F(NazwyDoCentrali, UnansweredNameKeepsItsFlag) {
    // The central takes frames but never answers them.
    centrala.milczy = true;
    lacze.S.TrybNadawania = TrybNazwyGrupIAlarmow;
    PrzebiegNazw p;
    NadajDoCentrali(lacze, k, p, widok);
    EXPECT_TRUE(k.Grupy[1].ZmianaGrupy);
    EXPECT_EQ(p.nazwBezOdpowiedzi, 1);
    // The run does not stop on it: the next step is ready, after one second of waiting.
    EXPECT_EQ(p.KrokNazw, 2);
    // The fake clock shows the one-second wait for the answer without the test really waiting; the
    // upper bound leaves room for the send time.
    EXPECT_GE(s.zegar.teraz(), 1000);
    EXPECT_LT(s.zegar.teraz(), 1100);
}

TEST_F(NazwyDoCentrali, EmptyZoneNameIsSixteenFillBytes) {
    // Forty spaces trim to nothing, so the name field is all fill bytes.
    k.NazwyStref[1].NazwaStrefy = QString(40, QLatin1Char(' '));
    lacze.S.TrybNadawania = TrybNazwyStref;
    PrzebiegNazw p;
    NadajDoCentrali(lacze, k, p, widok);
    ASSERT_EQ(centrala.ramki.size(), 1);
    // Header 255 48 0 0, sixteen 255s, and checksum 32, as worked out in ramkaNazwy.
    EXPECT_EQ(centrala.ramki[0], Bajty({255, 48, 0, 0}) + Powtorz(255, 16) + char(32));
}

TEST_F(NazwyDoCentrali, SubstituteNumbersGoInSixteenFrames) {
    // A number past 255 (never let in by the editor) is not wrapped: its zone's address goes.
    k.NumeryZastepcze[20] = 300;
    k.NumeryZastepcze[21] = -2;
    // A number that fits goes as itself, even when it is not the zone's address.
    k.NumeryZastepcze[2] = 77;
    lacze.S.TrybNadawania = TrybNumeryZastepcze;
    PrzebiegNazw p;
    // Mode 4 does not start from this index; after the call it stands at 16, the number of frames
    // sent.
    p.IndeksStrefy = 200;
    NadajDoCentrali(lacze, k, p, widok);
    ASSERT_EQ(centrala.ramki.size(), 16);
    // Frame i has code 55 and index i, and carries the numbers of records 16i + 1 to 16i + 16.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        QByteArray oczekiwana = Bajty({255, 55, 0, i});
        for (int kk = 1; kk <= 16; ++kk) {
            const int z = 16 * i + kk;
            oczekiwana += char(z == 2 ? 77 : z - 1);
        }
        int suma = 0;
        for (int b = 1; b < oczekiwana.size(); ++b)
            suma = (suma + quint8(oczekiwana[b])) % 256;
        EXPECT_EQ(centrala.ramki[i].toHex(' '), (oczekiwana + char(suma)).toHex(' '));
    }
    // In frame 1, bytes 4 + 3 and 4 + 4 belong to records 16 + 4 = 20 and 16 + 5 = 21.
    EXPECT_EQ(quint8(centrala.ramki[1][4 + 3]), 19);
    EXPECT_EQ(quint8(centrala.ramki[1][4 + 4]), 20);
    EXPECT_EQ(p.IndeksStrefy, 16);
    // The bar goes 0, 1, …, 16 in mode 4: the start value, then once per frame.
    QList<int> paski;
    for (int i = 0; i <= 16; ++i)
        paski << i;
    EXPECT_EQ(widok.paski, paski);
    EXPECT_TRUE(widok.widoczny);
    EXPECT_EQ(p.ramekNumerowBezOdpowiedzi, 0);
}

// Numbers 0–255 map to themselves. Any other number maps to record − 1: record 5 with 256 or −1
// gives 4, and record 256 with −300 gives 255. Records 0 and 257 lie outside 1..256 and give 0.
TEST(NumeryZastepcze, ByteOfANumberAsTable) {
    struct Przypadek {
        int rekord, numer, bajt;
    };
    const Przypadek przypadki[] = {
        {1, 0, 0},  {1, 255, 255},    {5, 17, 17}, {5, 256, 4},
        {5, -1, 4}, {256, -300, 255}, {0, 7, 0},   {257, 7, 0},
    };
    for (const Przypadek& p : przypadki) {
        Konfiguracja k;
        // Only records 1..256 are written, so the cases for records 0 and 257 leave the model
        // untouched.
        if (p.rekord >= 1 && p.rekord <= 256)
            k.NumeryZastepcze[p.rekord] = qint16(p.numer);
        EXPECT_EQ(BajtNumeruZastepczego(k, p.rekord), p.bajt) << p.rekord << " " << p.numer;
    }
}

// KomunikatZlegoNumeru gives no value when every number fits. Otherwise it names the zone (record
// − 1) and the number of the lowest bad record, and adds a count when there is more than one bad
// record.
TEST(NumeryZastepcze, NumberOutsideAByteIsNamedAsTable) {
    struct Przypadek {
        const char* opis;
        QList<std::pair<int, int>> numery; // record, number
        const char* komunikat;             // empty: the run may go
    };
    // In the last case, record 3 is named although record 40 is listed first: the order of records
    // decides, not the order of the list.
    const QList<Przypadek> przypadki = {
        {"all fit", {{1, 0}, {256, 255}}, ""},
        {"zone 12 at 300",
         {{13, 300}},
         "Numer zastępczy strefy 12 (300) nie mieści się w zakresie 0..255.\n"
         "Nic nie zostało wysłane."},
        {"two, the first named",
         {{40, -1}, {3, 256}},
         "Numer zastępczy strefy 2 (256) nie mieści się w zakresie 0..255.\n"
         "Takich numerów jest 2.\nNic nie zostało wysłane."},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        Konfiguracja k;
        for (const auto& [rekord, numer] : p.numery)
            k.NumeryZastepcze[rekord] = qint16(numer);
        const std::optional<QString> komunikat = KomunikatZlegoNumeru(k);
        // Returns nullopt when every number fits, so value_or turns that case into the empty
        // message.
        EXPECT_EQ(komunikat.value_or(QString()), QString::fromUtf8(p.komunikat));
    }
}

// KomunikatKoncaNazw is empty when nothing went wrong. It uses "nazwy" and "ramki" for one and
// "nazw" and "ramek" for more, puts names before number frames, and ends with the port line when
// the port failed.
TEST(KoniecNazw, EndMessageAsTable) {
    struct Przypadek {
        int nazw, ramek;
        bool bladPortu;
        const char* komunikat;
    };
    const Przypadek przypadki[] = {
        {0, 0, false, ""},
        {254, 0, false, "Centrala nie potwierdziła 254 nazw."},
        {1, 0, false, "Centrala nie potwierdziła 1 nazwy."},
        {0, 1, false, "Centrala nie potwierdziła 1 ramki numerów zastępczych."},
        {259, 16, false,
         "Centrala nie potwierdziła 259 nazw.\n"
         "Centrala nie potwierdziła 16 ramek numerów zastępczych."},
        {2, 0, true,
         "Centrala nie potwierdziła 2 nazw.\nNadawanie przerwane - port szeregowy nie działa."},
    };
    for (const Przypadek& p : przypadki) {
        PrzebiegNazw przebieg;
        przebieg.nazwBezOdpowiedzi = p.nazw;
        przebieg.ramekNumerowBezOdpowiedzi = p.ramek;
        przebieg.bladPortu = p.bladPortu;
        EXPECT_EQ(KomunikatKoncaNazw(przebieg), QString::fromUtf8(p.komunikat));
    }
}

// Frames the central refused are counted apart from those it left unanswered, and every frame not
// taken is named (the first twelve; the rest counted).
TEST(KoniecNazw, RefusedFramesAreCountedAndNamedAsTable) {
    using R = NieprzyjetaRamka::Rodzaj;
    // Each case lists the frames not taken, and the loop below derives the four counters from that
    // list as a run would.
    struct Przypadek {
        std::vector<NieprzyjetaRamka> nieprzyjete;
        const char* komunikat;
    };
    // Fourteen zone records, so the list goes past the twelve named entries.
    std::vector<NieprzyjetaRamka> wiele;
    for (int z = 1; z <= 14; ++z)
        wiele.push_back({R::Strefa, z, true});
    std::vector<NieprzyjetaRamka> pietnascie = wiele;
    pietnascie.push_back({R::Strefa, 15, true});
    // Zone record 5 is listed as "strefa 4", and number frame 1 as "stref 16–31" (16 × 1 to 16 × 1
    // + 15). Groups and alarm types keep their own numbers. Past twelve entries, the rest become
    // "i N inne".
    const Przypadek przypadki[] = {
        {{{R::Grupa, 2, true}},
         "Centrala nie przyjęła 1 nazwy (odpowiedź inna niż potwierdzenie).\n"
         "Nieprzyjęte: grupa 2."},
        {{{R::TypAlarmu, 3, false}, {R::Strefa, 5, true}, {R::NumeryZastepcze, 1, true}},
         "Centrala nie potwierdziła 1 nazwy.\n"
         "Centrala nie przyjęła 1 nazwy (odpowiedź inna niż potwierdzenie).\n"
         "Centrala nie przyjęła 1 ramki numerów zastępczych (odpowiedź inna niż potwierdzenie).\n"
         "Nieprzyjęte: typ alarmu 3, strefa 4, numery zastępcze stref 16–31."},
        {wiele,
         "Centrala nie przyjęła 14 nazw (odpowiedź inna niż potwierdzenie).\n"
         "Nieprzyjęte: strefa 0, strefa 1, strefa 2, strefa 3, strefa 4, strefa 5, strefa 6, "
         "strefa 7, strefa 8, strefa 9, strefa 10, strefa 11 i 2 inne."},
        {pietnascie,
         "Centrala nie przyjęła 15 nazw (odpowiedź inna niż potwierdzenie).\n"
         "Nieprzyjęte: strefa 0, strefa 1, strefa 2, strefa 3, strefa 4, strefa 5, strefa 6, "
         "strefa 7, strefa 8, strefa 9, strefa 10, strefa 11 i 3 inne."},
    };
    for (const Przypadek& p : przypadki) {
        PrzebiegNazw przebieg;
        for (const NieprzyjetaRamka& r : p.nieprzyjete) {
            const bool numery = r.rodzaj == R::NumeryZastepcze;
            // Refused and unanswered frames go into separate counters, and name frames are kept
            // apart from number frames.
            if (r.odrzucona)
                (numery ? przebieg.ramekNumerowOdrzuconych : przebieg.nazwOdrzuconych)++;
            else
                (numery ? przebieg.ramekNumerowBezOdpowiedzi : przebieg.nazwBezOdpowiedzi)++;
        }
        przebieg.nieprzyjete = p.nieprzyjete;
        EXPECT_EQ(KomunikatKoncaNazw(przebieg), QString::fromUtf8(p.komunikat));
    }
}

// A frame answered with another code than its command is not taken: its name keeps its flag.
TEST_F(NazwyDoCentrali, RefusedNameKeepsItsFlagAndIsCountedApart) {
    // The central answers with the command code plus one: an answer, but not the acknowledgement.
    centrala.odpowiedzNazwy = [](const QByteArray& r) {
        return QByteArray(1, char(255)) + char(quint8(r[1]) + 1);
    };
    lacze.S.TrybNadawania = TrybNazwyStref;
    PrzebiegNazw p;
    p.IndeksStrefy = 7;
    NadajDoCentrali(lacze, k, p, widok);
    EXPECT_TRUE(k.NazwyStref[7].ZmianaStrefy);
    EXPECT_EQ(p.nazwOdrzuconych, 1);
    EXPECT_EQ(p.nazwBezOdpowiedzi, 0);
    ASSERT_EQ(p.nieprzyjete.size(), 1u);
    EXPECT_EQ(OpisNieprzyjetej(p.nieprzyjete[0]), QStringLiteral("strefa 6"));
    // A refused name does not stop the run: the next record is ready.
    EXPECT_EQ(p.IndeksStrefy, 8);

    // What the central holds: the name left empty and still to be sent; none when nothing was
    // taken at all.
    Konfiguracja wyslany;
    wyslany.NazwyStref[7].NazwaStrefy = UstawDlugosc(QStringLiteral("Hol"), 40);
    wyslany.NazwyStref[8].NazwaStrefy = UstawDlugosc(QStringLiteral("Garaż"), 40);
    // The refused record 7 comes back blank and still flagged, while record 8, which was taken,
    // keeps its name.
    const std::optional<Konfiguracja> przyjete = NazwyPrzyjete(wyslany, p);
    ASSERT_TRUE(przyjete);
    EXPECT_EQ(ObetnijSpacje(przyjete->NazwyStref[7].NazwaStrefy), QString());
    EXPECT_TRUE(przyjete->NazwyStref[7].ZmianaStrefy);
    EXPECT_EQ(ObetnijSpacje(przyjete->NazwyStref[8].NazwaStrefy), QStringLiteral("Garaż"));
    PrzebiegNazw nic;
    // 275 names and 16 number frames make every frame of a run. When none was taken, NazwyPrzyjete
    // gives no value.
    nic.nieprzyjete.assign(275 + 16, NieprzyjetaRamka{});
    EXPECT_FALSE(NazwyPrzyjete(wyslany, nic));
}

// ---- Whole runs ------------------------------------------------------------------------------

TEST_F(NazwyDoCentrali, RunSendsEveryNameThenTheNumbers) {
    // Every name is flagged and the central answers everything, so the run goes all the way
    // through.
    const WynikNazw w = uruchom();
    EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
    EXPECT_FALSE(w.przerwano);
    // The poll, then 16 + 5 + 254 names and 16 frames of numbers.
    ASSERT_EQ(centrala.ramki.size(), 1 + 291);
    EXPECT_EQ(centrala.ramki[0], RamkaRozkazu(RozkazPytanie, 0));
    EXPECT_EQ(ramkiRozkazu(49).size(), 16);
    EXPECT_EQ(ramkiRozkazu(57).size(), 5);
    EXPECT_EQ(ramkiRozkazu(48).size(), 254);
    EXPECT_EQ(ramkiRozkazu(55).size(), 16);
    // Where each section starts: 1 is after the poll, 17 = 1 + 16 groups, 22 = 17 + 5 alarm types,
    // 276 = 22 + 254 zone records.
    EXPECT_EQ(quint8(centrala.ramki[1][1]), 49);
    EXPECT_EQ(quint8(centrala.ramki[17][1]), 57);
    EXPECT_EQ(quint8(centrala.ramki[22][1]), 48);
    EXPECT_EQ(quint8(centrala.ramki[276][1]), 55);
    for (int g = 1; g <= 16; ++g)
        EXPECT_FALSE(k.Grupy[g].ZmianaGrupy) << g;
    // Only alarm types 3–7 are sent in mode 1, so only their flags are checked here.
    for (int t = 3; t <= 7; ++t)
        EXPECT_FALSE(k.NazwyAlarmow[t].ZmianaAlarmu) << t;
    for (int z = 1; z <= 254; ++z)
        EXPECT_FALSE(k.NazwyStref[z].ZmianaStrefy) << z;
    // Not sent: alarm types 1 and 2, zone records 255 and 256, every line name.
    EXPECT_TRUE(k.NazwyAlarmow[2].ZmianaAlarmu);
    EXPECT_TRUE(k.NazwyStref[255].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[256].ZmianaStrefy);
    EXPECT_TRUE(k.NazwyStref[1].ZmianaLinii[1]);
    // The log holds the caption at the start, one refresh, and the end caption, in that order.
    EXPECT_EQ(widok.dziennik, (QStringList{"podpis:Trwa nadawanie. Proszę czekać.", "odswiez",
                                           "podpis:Nadawanie zostało zakończone"}));
    // The bar's maximum is 275, the last value mode 2 sets (record 254 + 21).
    EXPECT_EQ(widok.maksimum, 275);
    EXPECT_TRUE(dialogi.komunikaty.isEmpty()) << dialogi.komunikaty.join('|').toStdString();
    EXPECT_EQ(lacze.S.TrybNadawania, TrybBezczynny);
    // After the run the position is back at its start: step 1, index 0, mode idle.
    EXPECT_EQ(w.przebieg.IndeksStrefy, 0);
    EXPECT_EQ(w.przebieg.KrokNazw, 1);
    EXPECT_EQ(zapisowPrzyCzasie, 0);
    EXPECT_TRUE(lacze.CzasPytania().isActive());
}

// The bar values come one per name and per number frame, plus the start value of mode 4.
TEST_F(NazwyDoCentrali, BarCountsTheNames) {
    uruchom();
    // Mode 1 shows 2..22, mode 2 22..275, mode 4 0..16.
    QList<int> oczekiwane;
    // In mode 1 the bar shows the next step, 2 to 22, after each of the 21 frames.
    for (int s = 2; s <= 22; ++s)
        oczekiwane << s;
    // Record x shows x + 21, which gives 22 to 275.
    for (int x = 1; x <= 254; ++x)
        oczekiwane << x + 21;
    for (int i = 0; i <= 16; ++i)
        oczekiwane << i;
    EXPECT_EQ(widok.paski, oczekiwane);
}

TEST_F(NazwyDoCentrali, CentralSilentAfterTheGroupNamesKeepsEveryUnansweredFlag) {
    // Group and alarm-type names answered, then nothing: four and a half minutes on the line,
    // none of them real.
    centrala.milczPoRamceNazw = 21;
    // A record sent without its flag set keeps its flag as it was, so record 100 must stay false,
    // not become true.
    k.NazwyStref[100].ZmianaStrefy = false;
    const WynikNazw w = uruchom();
    EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
    // The run does not stop on a missing answer.
    EXPECT_EQ(ramkiRozkazu(48).size(), 254);
    EXPECT_EQ(ramkiRozkazu(55).size(), 16);
    for (int g = 1; g <= 16; ++g)
        EXPECT_FALSE(k.Grupy[g].ZmianaGrupy) << g;
    for (int t = 3; t <= 7; ++t)
        EXPECT_FALSE(k.NazwyAlarmow[t].ZmianaAlarmu) << t;
    for (int z = 1; z <= 254; ++z)
        EXPECT_EQ(k.NazwyStref[z].ZmianaStrefy, z != 100) << z;
    EXPECT_EQ(w.przebieg.nazwBezOdpowiedzi, 254);
    EXPECT_EQ(widok.podpisy.last(), QStringLiteral("Nadawanie zostało zakończone"));
    // 254 + 16 = 270 frames were not taken; twelve are named and 270 − 12 = 258 are counted.
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Centrala nie potwierdziła 254 nazw.\n"
                                         "Centrala nie potwierdziła 16 ramek numerów "
                                         "zastępczych.\n"
                                         "Nieprzyjęte: strefa 0, strefa 1, strefa 2, strefa 3, "
                                         "strefa 4, strefa 5, strefa 6, strefa 7, strefa 8, "
                                         "strefa 9, strefa 10, strefa 11 i 258 innych.") +
                          NadajNazwyPonownie});
    EXPECT_EQ(dialogi.przyciski, QList<bool>{false});
    // The 270 unanswered frames wait one second each, so about 270 s pass on the fake clock.
    EXPECT_GE(s.zegar.teraz(), 270 * 1000);
    EXPECT_LT(s.zegar.teraz(), 272 * 1000);
}

TEST_F(NazwyDoCentrali, CentralNotInDownloadModeGetsTheMessageAndNothingIsSent) {
    struct Przypadek {
        const char* opis;
        bool tryb, milczy;
        Odpowiedz odpowiedz;
        int polls;
    };
    const QList<Przypadek> przypadki = {
        {"not in download mode, OK", false, false, Odpowiedz::Ok, 1},
        {"not in download mode, Cancel", false, false, Odpowiedz::Anuluj, 1},
        {"silent to the poll", true, true, Odpowiedz::Ok, 3},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        k = wzorzec();
        centrala.ramki.clear();
        centrala.ramkiNazw.clear();
        // The flag of the in-memory central decides how it answers the poll.
        centrala.trybPobierania = p.tryb;
        centrala.milczy = p.milczy;
        dialogi = DialogiTestowe();
        dialogi.odpowiedziKomunikatow.enqueue(p.odpowiedz);
        // Earlier received bytes are cleared so that only this run's poll answer can count.
        lacze.S.Odebrane.clear();
        // An earlier poll's answer does not count: this poll's does.
        lacze.S.CentralaGotowa = true;
        widok = WidokTestowy();
        const WynikNazw w = uruchom();
        EXPECT_EQ(w.koniec, KoniecNazw::CentralaNieGotowa);
        // The message is compared byte for byte, including its \r\n and the run of spaces.
        EXPECT_EQ(dialogi.komunikaty,
                  QStringList{QStringLiteral("Centrala nie jest w opcji Downloadigu\r\n"
                                             "               lub jest jej brak")});
        EXPECT_EQ(dialogi.przyciski, QList<bool>{true});
        // The poll (and the central's clock, once, after the first answer out of download mode).
        EXPECT_EQ(ramkiRozkazu(RozkazPytanie).size(), p.polls);
        EXPECT_EQ(centrala.ramki.size() - ramkiRozkazu(RozkazZegar).size(), p.polls);
        // No name frame may reach the central in any of these cases.
        EXPECT_TRUE(centrala.ramkiNazw.isEmpty());
        EXPECT_TRUE(widok.podpisy.isEmpty());
        EXPECT_EQ(widok.odswiezen, 0);
        EXPECT_TRUE(k.Grupy[1].ZmianaGrupy);
        EXPECT_TRUE(lacze.CzasPytania().isActive());
    }
}

TEST_F(NazwyDoCentrali, LostConnectionIsOpenedAgainFirst) {
    // The port is closed and the link marked as disconnected, so the run must open the port again
    // before it polls.
    s.port.zamknij();
    lacze.S.BrakPolaczenia = true;
    // Port number 3 is opened as /dev/ttyS2, at 2400 baud with even parity.
    lacze.S.NumerPortu = 3;
    // Out of download mode while it is identified, in it when the run polls.
    centrala.trybPobierania = false;
    // The central enters download mode once it has answered the identification, so the run's own
    // poll later finds it ready.
    centrala.poRamce = [&](const QByteArray& r) {
        if (quint8(r[1]) == RozkazNumerCentrali)
            centrala.trybPobierania = true;
    };
    const int otwarc = s.port.liczbaOtwarc;
    const WynikNazw w = uruchom();
    EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
    EXPECT_EQ(s.port.liczbaOtwarc, otwarc + 1);
    EXPECT_EQ(s.port.ostatnieUrzadzenie, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(s.port.ostatnieUstawienia.predkosc, 2400);
    EXPECT_TRUE(s.port.ostatnieUstawienia.parzystoscParzysta);
    EXPECT_FALSE(lacze.S.BrakPolaczenia);
    // The central number comes from the identification made while reopening.
    EXPECT_EQ(lacze.S.NumerCentraliTekst, QStringLiteral("0127"));
    EXPECT_TRUE(dialogi.komunikaty.isEmpty());
    // Opening: poll and identification; then the run's own poll and its 291 frames.
    EXPECT_EQ(centrala.ramki.size(), 2 + 1 + 291);
    EXPECT_EQ(zapisowPrzyCzasie, 0);
}

TEST_F(NazwyDoCentrali, SilentLineBeforeTheClickEndsItAtOnce) {
    struct Przypadek {
        const char* opis;
        bool brakPolaczenia;
        int ramek; // sent by the opening
    };
    // A connected line whose last receive timed out sends nothing. A disconnected line tries to
    // reopen, which sends 10 frames to a silent central before giving up.
    const QList<Przypadek> przypadki = {
        {"the last receive had timed out", false, 0},
        {"the central stays silent when the port is opened again", true, 10},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        centrala.ramki.clear();
        centrala.milczy = p.brakPolaczenia;
        lacze.S.BrakPolaczenia = p.brakPolaczenia;
        // ZnacznikBledu in the received bytes marks a receive that timed out.
        lacze.S.Odebrane = p.brakPolaczenia ? QByteArray() : ZnacznikBledu;
        dialogi.komunikaty.clear();
        dialogi.przyciski.clear();
        const WynikNazw w = uruchom();
        EXPECT_EQ(w.koniec, KoniecNazw::BrakLacznosci);
        EXPECT_EQ(centrala.ramki.size(), p.ramek);
        // The user is told why nothing went out.
        EXPECT_EQ(dialogi.komunikaty, QStringList{QStringLiteral("Brak łączności z centralą.\r\n"
                                                                 "Nazwy nie zostały wysłane.")});
        // A single message, recorded with false.
        EXPECT_EQ(dialogi.przyciski, QList<bool>{false});
        EXPECT_TRUE(widok.podpisy.isEmpty());
        EXPECT_TRUE(k.NazwyStref[1].ZmianaStrefy);
        // A run refused this way still leaves the poll timer running.
        EXPECT_TRUE(lacze.CzasPytania().isActive());
    }
}

TEST_F(NazwyDoCentrali, NamesRightAfterAReadAsTable) {
    // The read always ends on a silent second; only a read that got nothing at all leaves the
    // line taken for silent.
    struct Przypadek {
        const char* opis;
        // 6760 bytes is one byte short of the whole dump, as the case name says.
        int bajtowZrzutu; // -1: the whole dump
        KoniecNazw koniec;
        int ramekNazw;
        int komunikatow;
    };
    // A short dump is refused but still counts as the line answering. Only an empty read makes the
    // run report no connection.
    const QList<Przypadek> przypadki = {
        {"the dump accepted", -1, KoniecNazw::Zakonczone, 291, 0},
        {"a dump one byte short", 6760, KoniecNazw::Zakonczone, 291, 0},
        {"no dump at all", 0, KoniecNazw::BrakLacznosci, 0, 1},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        k = wzorzec();
        centrala.ramki.clear();
        centrala.ramkiNazw.clear();
        dialogi.komunikaty.clear();
        widok = WidokTestowy();
        // The dump is built from a fresh model, so the names below still go out with their flags
        // set.
        const QByteArray pelny = ZrzutZModelu(wzorzec());
        const QByteArray zrzut = p.bajtowZrzutu < 0 ? pelny : pelny.left(p.bajtowZrzutu);
        // The central sends the dump when it gets the read command. The lambda holds zrzut by
        // reference, so it is cleared before zrzut goes out of scope.
        centrala.poRamce = [&](const QByteArray& r) {
            if (quint8(r[1]) == RozkazOdczytKonfiguracji)
                s.port.nadaj(zrzut);
        };
        const WynikOdczytu odczyt = OdczytajKonfiguracje(lacze, k);
        // Cleared so that the run's frames do not send the dump again.
        centrala.poRamce = nullptr;
        EXPECT_EQ(odczyt.przyjety, p.bajtowZrzutu < 0);

        const WynikNazw w = uruchom();
        EXPECT_EQ(w.koniec, p.koniec);
        EXPECT_EQ(centrala.ramkiNazw.size(), p.ramekNazw);
        EXPECT_EQ(dialogi.komunikaty.size(), p.komunikatow);
        if (p.ramekNazw > 0) {
            EXPECT_EQ(widok.podpisy.value(widok.podpisy.size() - 1),
                      QStringLiteral("Nadawanie zostało zakończone"));
            // When the run got through, record 1's name was sent and lost its flag.
            EXPECT_FALSE(k.NazwyStref[1].ZmianaStrefy);
        }
    }
}

TEST_F(NazwyDoCentrali, StopSkipsTheRestOfTheNamesButNotTheNumbers) {
    struct Przypadek {
        const char* opis;
        // When the frame with this code and index reaches the central, the stop flag is set.
        int kod, indeks; // the frame during which the stop button is pressed
        int grup, alarmow, stref;
    };
    // A stop at group index 5 leaves 5 group frames and no alarm or zone frames. A stop at zone
    // index 99 (record 100) leaves all 16 groups, 5 alarm types and 100 zone frames.
    const QList<Przypadek> przypadki = {
        {"during the group names", 49, 5, 5, 0, 0},
        {"during the zone names", 48, 99, 16, 5, 100},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        k = wzorzec();
        centrala.ramki.clear();
        widok = WidokTestowy();
        centrala.poRamce = [&](const QByteArray& r) {
            if (quint8(r[1]) == p.kod && quint8(r[3]) == p.indeks)
                lacze.S.Przerwij = true;
        };
        const WynikNazw w = uruchom();
        centrala.poRamce = nullptr;
        EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
        EXPECT_TRUE(w.przerwano);
        EXPECT_EQ(ramkiRozkazu(49).size(), p.grup);
        EXPECT_EQ(ramkiRozkazu(57).size(), p.alarmow);
        EXPECT_EQ(ramkiRozkazu(48).size(), p.stref);
        // The 16 number frames go out whatever the stop, and they are the last frames sent.
        EXPECT_EQ(ramkiRozkazu(55).size(), 16);
        EXPECT_EQ(quint8(centrala.ramki.last()[1]), 55);
        // The names sent lose their flags one by one; the rest keep theirs.
        for (int g = 1; g <= 16; ++g)
            EXPECT_EQ(k.Grupy[g].ZmianaGrupy, g > p.grup) << g;
        for (int z = 1; z <= 254; ++z)
            EXPECT_EQ(k.NazwyStref[z].ZmianaStrefy, z > p.stref) << z;
        // The first log entry is the start caption; after it come one refresh and the stopped
        // caption.
        EXPECT_EQ(widok.dziennik.mid(1),
                  (QStringList{"odswiez", "podpis:Nadawanie zostało przerwane"}));
        EXPECT_EQ(lacze.S.TrybNadawania, TrybBezczynny);
    }
}

TEST_F(NazwyDoCentrali, PortThatFailsEndsTheRunWithItsCaption) {
    // The port breaks once zone index 9 (record 10) has gone out.
    centrala.poRamce = [&](const QByteArray& r) {
        if (quint8(r[1]) == 48 && quint8(r[3]) == 9)
            s.port.zerwij();
    };
    const WynikNazw w = uruchom();
    EXPECT_EQ(w.koniec, KoniecNazw::Zakonczone);
    EXPECT_TRUE(w.przebieg.bladPortu);
    // Ten zone frames went out (records 1..10), and no number frame follows the failure.
    EXPECT_EQ(ramkiRozkazu(48).size(), 10);
    EXPECT_TRUE(ramkiRozkazu(55).isEmpty());
    for (int z = 1; z <= 254; ++z)
        EXPECT_EQ(k.NazwyStref[z].ZmianaStrefy, z > 9) << z;
    EXPECT_EQ(widok.podpisy.last(), QStringLiteral("Nadawanie zostało zakończone"));
    // The run still refreshes once and ends with the finished caption, not the stopped one.
    EXPECT_EQ(widok.odswiezen, 1);
    // The frame that went out whole before the line failed is one the central did not answer.
    EXPECT_EQ(w.przebieg.nazwBezOdpowiedzi, 1);
    EXPECT_EQ(dialogi.komunikaty,
              QStringList{QStringLiteral("Centrala nie potwierdziła 1 nazwy.\n"
                                         "Nieprzyjęte: strefa 9.\n"
                                         "Nadawanie przerwane - port szeregowy nie działa.") +
                          NadajNazwyPonownie});
    EXPECT_EQ(lacze.S.TrybNadawania, TrybBezczynny);
    EXPECT_TRUE(lacze.CzasPytania().isActive());
}

TEST_F(NazwyDoCentrali, NumberOutsideAByteRefusesTheRunBeforeAnythingGoesOut) {
    // Record 13 gets a number above 255, so the run must refuse before it writes anything.
    k.NumeryZastepcze[13] = 300;
    const WynikNazw w = uruchom();
    EXPECT_EQ(w.koniec, KoniecNazw::ZlyNumerZastepczy);
    // Not even the poll is written.
    EXPECT_TRUE(s.port.zapisane.isEmpty());
    EXPECT_EQ(dialogi.komunikaty.size(), 1);
    EXPECT_TRUE(
        dialogi.komunikaty.value(0).startsWith(QStringLiteral("Numer zastępczy strefy 12 (300)")));
    EXPECT_TRUE(k.Grupy[1].ZmianaGrupy);
    EXPECT_TRUE(widok.podpisy.isEmpty());
    // A refused run leaves the poll timer as it was, running.
    EXPECT_TRUE(lacze.CzasPytania().isActive());
}

} // namespace
