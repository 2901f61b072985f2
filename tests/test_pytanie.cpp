// The poll and the central's clock, on an in-memory line with a clock that never really waits.
#include "link/Lacze.h"
#include "link/PortPamieciowy.h"
#include "link/Pytanie.h"
#include "link/Ramki.h"
#include "wspolne/DialogiTestowe.h"
#include "wspolne/StanowiskoLacza.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class PytanieTest : public ::testing::Test {
protected:
    PytanieTest()
        : porty(std::make_unique<PortPamieciowy>()), lacze(porty, zegar, dialogi, QString()) {
        port().otworz(QStringLiteral("/dev/null"), UstawieniaCentrali());
        port().naZapis = [this](const QByteArray& ramka) {
            if (ramka == RamkaRozkazu(RozkazPytanie, 0) && !odpowiedzi.isEmpty())
                port().nadaj(odpowiedzi.takeFirst());
            if (ramka == RamkaRozkazu(RozkazNumerCentrali, 0) && !naNumer.isEmpty())
                port().nadaj(naNumer);
        };
        QObject::connect(&lacze, &Lacze::stan, [this](const QString& t) { stany << t; });
        // A central identified when the line was opened, unless a case says otherwise.
        lacze.S.PytacONumer = false;
    }
    PortPamieciowy& port() { return static_cast<PortPamieciowy&>(porty.Comm2()); }
    int ramekZegara() const {
        int n = 0;
        for (const QByteArray& z : const_cast<PytanieTest*>(this)->port().zapisy)
            n += z.size() == 9 && static_cast<quint8>(z[1]) == RozkazZegar;
        return n;
    }

    ZegarTestowy zegar;
    DialogiTestowe dialogi;
    PortyZegary porty;
    Lacze lacze;
    QList<QByteArray> odpowiedzi; // the central's answer to each poll frame, in turn
    QByteArray naNumer;           // its answer to command 36; empty: none
    QStringList stany;
};

TEST_F(PytanieTest, AnswersDecideTheStateAsTable) {
    // The answer is 255 and the poll's own code, then 255 and the state. Bytes of another shape
    // are not the central's: the poll says so and takes neither a state nor a number from them.
    struct Przypadek {
        const char* opis;
        QByteArray odpowiedz;
        StanCentrali stan;
        QString stanLinii;
    };
    const QString gotowa = QStringLiteral("Centrala nr 0127 jest gotowa do zmian konfiguracji");
    const QString niegotowa = QStringLiteral("Centrala nr 0127 nie jest w opcji Downloadingu");
    const QList<Przypadek> przypadki = {
        {"in download mode", QByteArray("\xff\x22\xff\x40", 4), StanCentrali::Gotowa, gotowa},
        {"not in download mode", QByteArray("\xff\x22\xff\x20", 4), StanCentrali::NieGotowa,
         niegotowa},
        {"noise before the answer skipped", QByteArray("\x01\x02\x40\xff\x22\xff\x40", 7),
         StanCentrali::Gotowa, gotowa},
        {"a 255 out of place begins the answer anew", QByteArray("\xff\xff\x22\xff\x40", 5),
         StanCentrali::Gotowa, gotowa},
        {"a long run of noise before the answer", QByteArray(248, 'x') + "\xff\x22\xff\x40",
         StanCentrali::Gotowa, gotowa},
        {"255 then silence", QByteArray("\xff", 1), StanCentrali::ObcaOdpowiedz,
         KomunikatObcejOdpowiedzi},
        {"a state without the poll's code before it", QByteArray("\xff\x20\xff\x20", 4),
         StanCentrali::ObcaOdpowiedz, KomunikatObcejOdpowiedzi},
        {"the code with noise between it and the state", QByteArray("\xff\x22\x00\xff\x40", 5),
         StanCentrali::ObcaOdpowiedz, KomunikatObcejOdpowiedzi},
        {"digits of a dump", QByteArray("0123456789012345678901234567890123"),
         StanCentrali::ObcaOdpowiedz, KomunikatObcejOdpowiedzi},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        lacze.S.NumerCentraliTekst = QStringLiteral("0127");
        lacze.S.PytacONumer = false;
        lacze.S.CentralaGotowa = false;
        odpowiedzi = {p.odpowiedz, p.odpowiedz, p.odpowiedz};
        stany.clear();
        EXPECT_EQ(PytajCentrale(lacze), p.stan);
        EXPECT_EQ(stany.last(), p.stanLinii) << stany.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lacze.S.CentralaGotowa, p.stan == StanCentrali::Gotowa);
        EXPECT_TRUE(lacze.CzasPytania().isActive());
        // Foreign bytes leave no number behind: the next central is asked who it is.
        if (p.stan == StanCentrali::ObcaOdpowiedz)
            EXPECT_TRUE(lacze.S.NumerCentraliTekst.isEmpty());
    }
}

TEST_F(PytanieTest, ClockGoesOutOnceAtTheFirstAnswerThatIsNotDownloadMode) {
    zegar.ustawDate(QDateTime(QDate(2005, 12, 30), QTime(14, 5, 42)));
    odpowiedzi = {QByteArray("\xff\x22\xff\x40", 4), QByteArray("\xff\x22\xff\x20", 4), QByteArray("\xff\x22\xff\x20", 4)};
    PytajCentrale(lacze);
    EXPECT_EQ(ramekZegara(), 0);
    EXPECT_TRUE(lacze.S.NastawZegar);
    PytajCentrale(lacze);
    ASSERT_EQ(ramekZegara(), 1);
    EXPECT_EQ(port().zapisy.last(),
              QByteArray("\xff\x13\x00\x69\x0c\x1e\x0e\x05\xb9", 9)); // ... 105 12 30 14 5 185
    EXPECT_FALSE(lacze.S.NastawZegar);
    PytajCentrale(lacze);
    EXPECT_EQ(ramekZegara(), 1);
}

TEST_F(PytanieTest, ClockStaysPendingWhenTheLineDropsBeforeItsFrame) {
    // The central's answer is cut after its third byte: the poll ends with the port, the clock
    // frame cannot be written, and the next answer of the run has to set the clock.
    odpowiedzi = {QByteArray("\xff\x22\xff", 3)};
    zegar.zaplanuj(200, [this] { port().zerwij(); });
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::BrakPortu);
    EXPECT_EQ(ramekZegara(), 0);
    EXPECT_TRUE(lacze.S.NastawZegar);

    port().otworz(QStringLiteral("/dev/null"), UstawieniaCentrali());
    odpowiedzi = {QByteArray("\xff\x22\xff\x20", 4)};
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::NieGotowa);
    EXPECT_EQ(ramekZegara(), 1);
    EXPECT_FALSE(lacze.S.NastawZegar);
}

TEST_F(PytanieTest, SilenceTriesThreeTimesAndKeepsTheLastState) {
    lacze.S.CentralaGotowa = true;
    const qint64 start = zegar.teraz();
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::BrakOdpowiedzi);
    EXPECT_EQ(stany, (QStringList{QStringLiteral("Brak odpowiedzi z centrali "),
                                  QStringLiteral("Brak odpowiedzi z centrali "),
                                  QStringLiteral("Brak łączności z centralą")}));
    int ramekPytania = 0;
    for (const QByteArray& z : port().zapisy)
        ramekPytania += z == RamkaRozkazu(RozkazPytanie, 0);
    EXPECT_EQ(ramekPytania, 3);
    EXPECT_TRUE(lacze.S.CentralaGotowa);
    EXPECT_TRUE(lacze.CzasPytania().isActive());
    EXPECT_GE(zegar.teraz() - start, 3000);
    EXPECT_LT(zegar.teraz() - start, 3100);
}

int ramekPytania(const QList<QByteArray>& zapisy) {
    int n = 0;
    for (const QByteArray& z : zapisy)
        n += z == RamkaRozkazu(RozkazPytanie, 0);
    return n;
}

// Three tries that brought bytes, none of them an answer: the line carries something else.
QStringList TrzyProbyBezOdpowiedzi() {
    return {QStringLiteral("Brak odpowiedzi z centrali "),
            QStringLiteral("Brak odpowiedzi z centrali "), KomunikatObcejOdpowiedzi};
}

// A device that never falls silent (a GPS receiver on the wrong port): every read brings the
// stream once more, so bytes are always waiting and a clock that moves only while the code
// sleeps never moves. After a few thousand reads it does fall silent, so that a poll that does
// not bound its tries still ends, late, and fails the test instead of hanging it.
class PortGadatliwy : public PortSzeregowy {
public:
    explicit PortGadatliwy(QByteArray strumien) : strumien_(std::move(strumien)) {}
    bool otworz(const QString&, const UstawieniaPortu&) override { return otwarty_ = true; }
    void zamknij() override { otwarty_ = false; }
    bool otwarty() const override { return otwarty_; }
    bool oproznijBufory() override { return otwarty_; }
    bool zapisz(const QByteArray& dane) override {
        zapisy << dane;
        return otwarty_;
    }
    bool czytaj(QByteArray& dane) override {
        if (!otwarty_)
            return false;
        if (odczytow < NajwiecejOdczytow)
            dane += strumien_;
        ++odczytow;
        return true;
    }
    qint64 dostepne() const override { return odczytow < NajwiecejOdczytow ? strumien_.size() : 0; }

    static constexpr int NajwiecejOdczytow = 5000;
    QList<QByteArray> zapisy;
    int odczytow = 0;

private:
    bool otwarty_ = false;
    QByteArray strumien_;
};

TEST(PytanieGadatliwaLinia, EndlessStrayBytesEndEachTryAsTable) {
    struct Przypadek {
        const char* opis;
        QByteArray strumien;
    };
    const QList<Przypadek> przypadki = {
        {"NMEA sentences", QByteArray("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,"
                                      "46.9,M,,*47\r\n")},
        {"the poll's own code, over and over", QByteArray("\xff\x22", 2)},
        {"zero bytes", QByteArray(16, '\0')},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ZegarTestowy zegar;
        DialogiTestowe dialogi;
        PortyZegary porty(std::make_unique<PortGadatliwy>(p.strumien));
        Lacze lacze(porty, zegar, dialogi, QString());
        auto& port = static_cast<PortGadatliwy&>(porty.Comm2());
        port.otworz(QStringLiteral("/dev/ttyS0"), UstawieniaCentrali());
        QStringList stany;
        QObject::connect(&lacze, &Lacze::stan, [&stany](const QString& t) { stany << t; });
        lacze.S.CentralaGotowa = true;

        EXPECT_EQ(PytajCentrale(lacze), StanCentrali::ObcaOdpowiedz);
        EXPECT_EQ(stany, TrzyProbyBezOdpowiedzi());
        EXPECT_EQ(ramekPytania(port.zapisy), 3);
        // The count of bytes ended every try: the line never fell silent, the clock never moved.
        EXPECT_EQ(zegar.teraz(), 0);
        EXPECT_LE(port.odczytow, 3 * 258);
        EXPECT_TRUE(lacze.CzasMinal());
        EXPECT_TRUE(lacze.S.CentralaGotowa);
        EXPECT_TRUE(lacze.CzasPytania().isActive());
    }
}

TEST(PytanieGadatliwaLinia, StrayBytesTricklingInForEverEndEachTryAfterItsSecondAsTable) {
    struct Przypadek {
        const char* opis;
        int odstepMs;
    };
    // Too slow for the count of bytes to end a try within its second.
    const QList<Przypadek> przypadki = {{"a byte every 5 ms", 5}, {"a byte every 40 ms", 40}};
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        StanowiskoLacza s;
        s.otworzLinie();
        QStringList stany;
        QObject::connect(&s.lacze, &Lacze::stan, [&stany](const QString& t) { stany << t; });
        // For ever, as far as the poll can tell; a minute of it is enough to fail the test.
        std::function<void()> kapanie = [&] {
            s.port.nadaj(QByteArray(1, 'G'));
            if (s.zegar.teraz() < 60000)
                s.zegar.zaplanuj(s.zegar.teraz() + p.odstepMs, kapanie);
        };
        s.zegar.zaplanuj(p.odstepMs, kapanie);

        EXPECT_EQ(PytajCentrale(s.lacze), StanCentrali::ObcaOdpowiedz);
        EXPECT_EQ(stany, TrzyProbyBezOdpowiedzi());
        EXPECT_EQ(ramekPytania(s.port.zapisy), 3);
        EXPECT_GE(s.zegar.teraz(), 3000);
        EXPECT_LE(s.zegar.teraz(), 3000 + 3 * p.odstepMs);
        EXPECT_TRUE(s.lacze.CzasMinal());
        EXPECT_TRUE(s.lacze.CzasPytania().isActive());
    }
}

TEST_F(PytanieTest, ClosedPortEndsThePollQuietly) {
    port().zamknij();
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::BrakPortu);
    EXPECT_EQ(stany, QStringList{QStringLiteral("Brak łączności z centralą")});
    EXPECT_FALSE(lacze.CzasPytania().isActive());
    EXPECT_EQ(zegar.teraz(), 0);
}

TEST_F(PytanieTest, PortLostWhileWaitingEndsThePoll) {
    zegar.zaplanuj(300, [this] { port().zerwij(); });
    const StanCentrali s = PytajCentrale(lacze);
    EXPECT_TRUE(s == StanCentrali::BrakPortu || s == StanCentrali::BrakOdpowiedzi);
    EXPECT_EQ(stany.last(), QStringLiteral("Brak łączności z centralą"));
    EXPECT_LT(zegar.teraz(), 3000);
}

TEST_F(PytanieTest, AnUnknownCentralIsNamedWithoutAGap) {
    odpowiedzi = {QByteArray("\xff\x22\xff\x40", 4)};
    PytajCentrale(lacze);
    EXPECT_EQ(stany.last(), QStringLiteral("Centrala jest gotowa do zmian konfiguracji"));
}

TEST_F(PytanieTest, AnUnknownCentralIsAskedItsNumberOnceItIsOutOfDownloadMode) {
    const QByteArray numer0127("\xff"
                               "0127"
                               "\x24\x56",
                               7);
    struct Przypadek {
        const char* opis;
        QByteArray odpowiedz, naNumer;
        QString numer;
        bool pytacDalej; // the next poll asks again
        const char* stan;
    };
    const QList<Przypadek> przypadki = {
        {"out of download mode, it says", QByteArray("\xff\x22\xff\x20", 4), numer0127, "0127", false,
         "Centrala nr 0127 nie jest w opcji Downloadingu"},
        {"out of download mode, it does not say",
         QByteArray("\xff\x22\xff\x20", 4),
         {},
         "",
         false,
         "Centrala nie jest w opcji Downloadingu"},
        {"in download mode it is not asked", QByteArray("\xff\x22\xff\x40", 4), numer0127, "", true,
         "Centrala jest gotowa do zmian konfiguracji"},
        {"an answer cut short is no answer to ask", QByteArray("\xff", 1), numer0127, "", true,
         "Linia przesyła dane, które nie są odpowiedzią centrali"},
        {"a letter among the number's characters gives 0", QByteArray("\xff\x22\xff\x20", 4),
         QByteArray("\xff" "01A7" "\x24\x56", 7), "0107", false,
         "Centrala nr 0107 nie jest w opcji Downloadingu"},
        {"seven bytes of another shape name no central", QByteArray("\xff\x22\xff\x20", 4),
         QByteArray("0000000", 7), "", false, "Centrala nie jest w opcji Downloadingu"},
    };
    for (const Przypadek& p : przypadki) {
        SCOPED_TRACE(p.opis);
        lacze.ZapomnijCentrale();
        port().zapisy.clear();
        odpowiedzi = {p.odpowiedz};
        naNumer = p.naNumer;
        PytajCentrale(lacze);
        EXPECT_EQ(lacze.S.NumerCentraliTekst, p.numer);
        EXPECT_EQ(lacze.S.PytacONumer, p.pytacDalej);
        EXPECT_EQ(stany.last(), QString::fromUtf8(p.stan));
        int pytanONumer = 0;
        for (const QByteArray& z : port().zapisy)
            pytanONumer += z == RamkaRozkazu(RozkazNumerCentrali, 0);
        EXPECT_EQ(pytanONumer, p.pytacDalej ? 0 : 1);
    }
    // Silence makes the central unknown again.
    lacze.S.NumerCentraliTekst = QStringLiteral("0127");
    lacze.S.PytacONumer = false;
    odpowiedzi.clear();
    EXPECT_EQ(PytajCentrale(lacze), StanCentrali::BrakOdpowiedzi);
    EXPECT_EQ(lacze.S.NumerCentraliTekst, QString());
    EXPECT_TRUE(lacze.S.PytacONumer);
}

TEST(RamkaZegaraTest, EncodesLocalTimeWithoutSeconds) {
    EXPECT_EQ(RamkaZegara(QDateTime(QDate(2005, 12, 30), QTime(14, 5, 59))),
              QByteArray("\xff\x13\x00\x69\x0c\x1e\x0e\x05\xb9", 9));
    // 2026-01-01 00:00: 126 + 19 + 1 + 1 = 147.
    EXPECT_EQ(RamkaZegara(QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
              QByteArray("\xff\x13\x00\x7e\x01\x01\x00\x00\x93", 9));
}

} // namespace
