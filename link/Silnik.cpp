#include "link/Silnik.h"

#include "link/PodsluchLacza.h"
#include "link/Port.h"
#include "link/Zegar.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTimer>
#include <algorithm>
#include <deque>

void RozmowaPytania(KontekstRozmowy& k) { k.ostatniePytanie = PytajCentrale(k.lacze); }

void RozmowaOtwarcia(KontekstRozmowy& k, bool poCichu) {
    k.lacze.OtworzPort(poCichu);
    k.ostatniePytanie = StanCentrali::BrakOdpowiedzi;
    if (k.lacze.port().otwarty())
        RozmowaPytania(k);
}

QString OpisRozmowy(Rozmowa r) {
    switch (r) {
    case Rozmowa::Konfiguracja:
        return QStringLiteral("nadawanie konfiguracji do centrali");
    case Rozmowa::Odczyt:
        return QStringLiteral("odczyt konfiguracji z centrali");
    case Rozmowa::Porownanie:
        return QStringLiteral("odczyt konfiguracji do porównania z centralą");
    case Rozmowa::Nazwy:
        return QStringLiteral("nadawanie nazw do centrali");
    case Rozmowa::Terminal:
        return QStringLiteral("nadawanie nazw do terminala");
    case Rozmowa::Otwarcie:
    case Rozmowa::Wznowienie:
        return QStringLiteral("łączenie z centralą");
    case Rozmowa::Pytanie:
        return QStringLiteral("zapytanie o stan centrali");
    case Rozmowa::Brak:
        break;
    }
    return QStringLiteral("wymiana z centralą");
}

// The owner's dialogs seen from the engine's thread: the question is put on the owner's thread
// and the engine's thread waits for its answer. When the engine is going away the wait ends and
// the question counts as cancelled (or acknowledged, for a box with OK alone).
class DialogiSilnika : public Dialogi {
public:
    explicit DialogiSilnika(Silnik& silnik) : silnik_(silnik) {}

    Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj) override {
        auto o = std::make_shared<Odpowiedz>(okIAnuluj ? Odpowiedz::Anuluj : Odpowiedz::Ok);
        zapytaj([o, tekst, okIAnuluj](Dialogi& d) { *o = d.Komunikat(tekst, okIAnuluj); });
        return *o;
    }
    bool PodajTekst(const QString& pytanie, const QString& tytul, const QString& propozycja,
                    QString& odpowiedz) override {
        auto wynik = std::make_shared<std::pair<bool, QString>>(false, QString());
        zapytaj([=](Dialogi& d) {
            wynik->first = d.PodajTekst(pytanie, tytul, propozycja, wynik->second);
        });
        odpowiedz = wynik->second;
        return wynik->first;
    }
    bool Wybierz(const QString& pytanie, const QString& tytul, const QStringList& pozycje,
                 int& wybor) override {
        auto wynik = std::make_shared<std::pair<bool, int>>(false, wybor);
        zapytaj([=](Dialogi& d) {
            wynik->first = d.Wybierz(pytanie, tytul, pozycje, wynik->second);
        });
        wybor = wynik->second;
        return wynik->first;
    }
    bool PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) override {
        auto wynik = std::make_shared<std::pair<bool, QString>>(false, QString());
        zapytaj([=](Dialogi& d) { wynik->first = d.PlikDoOdczytu(opis, wynik->second); });
        sciezka = wynik->second;
        return wynik->first;
    }
    bool PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) override {
        auto wynik = std::make_shared<std::pair<bool, QString>>(false, QString());
        zapytaj([=](Dialogi& d) { wynik->first = d.PlikDoZapisu(opis, wynik->second); });
        sciezka = wynik->second;
        return wynik->first;
    }
    void PytanieBezCzekania(const QString& tekst,
                            std::function<void(Odpowiedz)> odpowiedz) override {
        Silnik* s = &silnik_;
        QMetaObject::invokeMethod(
            s,
            [s, tekst, odpowiedz = std::move(odpowiedz)] {
                if (Dialogi* d = s->dialogi_)
                    d->PytanieBezCzekania(tekst, odpowiedz);
            },
            Qt::QueuedConnection);
    }

private:
    // Runs the question on the owner's thread and waits for it here.
    void zapytaj(std::function<void(Dialogi&)> pytanie) {
        Silnik* s = &silnik_;
        if (s->koniec_.load() || !s->dialogi_)
            return;
        if (QThread::currentThread() == s->thread()) {
            pytanie(*s->dialogi_);
            return;
        }
        auto gotowe = std::make_shared<QSemaphore>(0);
        QMetaObject::invokeMethod(
            s,
            [s, gotowe, pytanie = std::move(pytanie)] {
                if (!s->koniec_.load() && s->dialogi_)
                    pytanie(*s->dialogi_);
                gotowe->release();
            },
            Qt::QueuedConnection);
        // The owner answers when the user does; the engine going away ends the wait.
        while (!gotowe->tryAcquire(1, 100))
            if (s->koniec_.load())
                return;
    }

    Silnik& silnik_;
};

// The names window's caption and bar, shown on the owner's thread without waiting.
class WidokSilnika : public WidokNazw {
public:
    explicit WidokSilnika(Silnik& silnik) : silnik_(silnik) {}
    void podpis(const QString& tekst) override {
        pokaz([tekst](WidokNazw& w) { w.podpis(tekst); });
    }
    void maksimumPaska(int maksimum) override {
        pokaz([maksimum](WidokNazw& w) { w.maksimumPaska(maksimum); });
    }
    void pasek(int wartosc) override {
        pokaz([wartosc](WidokNazw& w) { w.pasek(wartosc); });
    }
    void pokazPasek(bool widoczny) override {
        pokaz([widoczny](WidokNazw& w) { w.pokazPasek(widoczny); });
    }
    void odswiezSiatki() override {
        pokaz([](WidokNazw& w) { w.odswiezSiatki(); });
    }

private:
    void pokaz(std::function<void(WidokNazw&)> co) {
        Silnik* s = &silnik_;
        QMetaObject::invokeMethod(
            s,
            [s, co = std::move(co)] {
                if (s->widokNazw_)
                    co(*s->widokNazw_);
            },
            Qt::QueuedConnection);
    }

    Silnik& silnik_;
};

// The engine's side: made on the owner's thread, moved to the engine's, and from then on used
// only there, apart from the queue, which the owner fills under its lock.
class WykonawcaSilnika : public QObject {
public:
    struct Zlecenie {
        Rozmowa rodzaj = Rozmowa::Brak;
        Silnik::Praca praca;
        std::function<void()> poKoncu;
        // Work of the engine's own, run in its turn instead of a conversation.
        std::function<void(WykonawcaSilnika&)> wlasne;
        // Its place among everything queued (1, 2, ...): what a stop applies to.
        quint64 numer = 0;
    };

    WykonawcaSilnika(Silnik& silnik, Silnik::Zaleznosci z)
        : silnik_(silnik), z_(std::move(z)), dialogi_(silnik), widok_(silnik), wznowienie_(this) {}

    // Everything that touches the port is made here, on the engine's thread.
    void uruchom() {
        porty_ = std::make_unique<PortyZegary>(z_.nowyPort());
        lacze_ = std::make_unique<Lacze>(*porty_, *z_.zegar, dialogi_, z_.katalogProgramu);
        lacze_->ustawKoniec(&silnik_.koniec_);
        lacze_->ustawStop(&silnik_.stop_);
        porty_->Comm2().ustawStop(&silnik_.stop_);
        lacze_->ustawWatekWylaczny(true);
        Silnik* s = &silnik_;
        connect(lacze_.get(), &Lacze::stan, s, &Silnik::tekstStanu, Qt::QueuedConnection);
        connect(lacze_.get(), &Lacze::procent, s, &Silnik::procent, Qt::QueuedConnection);
        connect(&porty_->CzasPytania, &QTimer::timeout, this, [this] { pytaj(); });
        // A port that failed: the state says so at once, not at the next poll.
        connect(&porty_->Comm2(), &PortSzeregowy::zerwany, this, [this] {
            if (!trwa_)
                opublikuj();
        });
        wznowienie_.setInterval(Silnik::OdstepWznowieniaMs);
        connect(&wznowienie_, &QTimer::timeout, this, [this] { wznow(); });
        opublikuj();
    }

    void dodaj(Zlecenie z) {
        {
            QMutexLocker blokada(&mutex_);
            kolejka_.push_back(std::move(z));
        }
        QMetaObject::invokeMethod(this, [this] { obsluz(); }, Qt::QueuedConnection);
    }

    // Runs what is queued. A call that comes while a conversation waits (the engine's own
    // waits serve this thread's events) does nothing: the conversation running goes on, and
    // what was queued runs after it.
    void obsluz() {
        if (trwa_ || !lacze_)
            return;
        for (;;) {
            if (zakonczyc_) {
                zakoncz();
                return;
            }
            Zlecenie z;
            {
                QMutexLocker blokada(&mutex_);
                if (kolejka_.empty())
                    return;
                z = std::move(kolejka_.front());
                kolejka_.pop_front();
            }
            ++rozpoczetych_;
            if (StanSilnika::JestTransferem(z.rodzaj))
                ++rozpoczetychTransferow_;
            if (z.wlasne) {
                z.wlasne(*this);
                opublikuj();
            } else if (z.praca)
                przeprowadz(z.rodzaj, z.praca, z.numer);
            else
                opublikuj();
            if (z.poKoncu)
                QMetaObject::invokeMethod(&silnik_, std::move(z.poKoncu), Qt::QueuedConnection);
        }
    }

    void ustawPytanie(bool wlaczone) {
        pytanieWlaczone_ = wlaczone;
        if (!lacze_)
            return;
        if (!wlaczone)
            porty_->CzasPytania.stop();
        else if (!porty_->CzasPytania.isActive())
            porty_->CzasPytania.start();
    }

    // Asked for: in its turn in the queue, whatever else waits.
    void tyknijWznowienie() { wznow(true); }

    void ustawWznawianie(bool wlaczone) {
        if (wlaczone)
            wznowienie_.start();
        else
            wznowienie_.stop();
    }

    void ustawPodsluch(std::shared_ptr<PodsluchLacza> p) {
        podsluch_ = std::move(p);
        if (lacze_)
            lacze_->ustawPodsluch(podsluch_.get());
    }

    // Asked by the owner as it goes: the port and the thread end once nothing runs.
    void zakonczGdyWolne() {
        zakonczyc_ = true;
        if (!trwa_)
            zakoncz();
    }

private:
    void przeprowadz(Rozmowa rodzaj, const Silnik::Praca& praca, quint64 numer = 0) {
        trwa_ = true;
        biezaca_ = rodzaj;
        silnik_.poczatekStopu(numer, rodzaj);
        lacze_->nowaRozmowa();
        opublikuj();
        // Nothing polls in the middle of a conversation; a conversation that polls itself (the
        // names run, the opening) does so through its own calls.
        const bool pytanie = porty_->CzasPytania.isActive();
        porty_->CzasPytania.stop();
        KontekstRozmowy k{*lacze_, dialogi_, widok_, ostatniePytanie_};
        praca(k);
        silnik_.koniecStopu();
        if (pytanieWlaczone_ || pytanie)
            porty_->CzasPytania.start();
        if (!pytanieWlaczone_)
            porty_->CzasPytania.stop();
        biezaca_ = Rozmowa::Brak;
        trwa_ = false;
        opublikuj();
    }

    void pytaj() {
        if (trwa_ || !pytanieWlaczone_)
            return;
        {
            QMutexLocker blokada(&mutex_);
            // Whatever was asked for goes first; the next tick polls again.
            if (!kolejka_.empty())
                return;
        }
        przeprowadz(Rozmowa::Pytanie, RozmowaPytania);
        obsluz();
    }

    void wznow(bool teraz = false) {
        const auto& istnieje = z_.urzadzenieIstnieje;
        // An open port is the poll's business: it goes on asking a silent central every second.
        if (trwa_ || !lacze_ || lacze_->port().otwarty() || !istnieje || zakonczyc_)
            return;
        if (!teraz) {
            QMutexLocker blokada(&mutex_);
            if (!kolejka_.empty())
                return;
        }
        // A stat of the path, nothing more, until the device is there again.
        const QString urzadzenie = lacze_->urzadzeniePortu(lacze_->S.NumerPortu);
        if (urzadzenie.isEmpty() || !istnieje(urzadzenie)) {
            // Whatever comes under that name next is worth an attempt at once.
            nieudanychWznowien_ = 0;
            pominWznowien_ = 0;
            return;
        }
        // A device that is there but does not open (no permission, another program holds it)
        // is tried less and less often.
        if (pominWznowien_ > 0) {
            --pominWznowien_;
            return;
        }
        przeprowadz(Rozmowa::Wznowienie,
                    [](KontekstRozmowy& k) { RozmowaOtwarcia(k, true); });
        if (lacze_->port().otwarty()) {
            nieudanychWznowien_ = 0;
        } else {
            nieudanychWznowien_ = std::min(nieudanychWznowien_ + 1, NajwiecejPominietychWznowien);
            pominWznowien_ = nieudanychWznowien_;
        }
        if (!teraz)
            obsluz();
    }

    StanSilnika obraz() const {
        StanSilnika s;
        s.rozmowa = biezaca_;
        if (!lacze_)
            return s;
        const StanLacza& S = lacze_->S;
        s.numerCentrali = S.NumerCentraliTekst;
        s.numerPortu = S.NumerPortu;
        s.urzadzenie = lacze_->port().otwarteUrzadzenie();
        s.urzadzenieZastepcze = lacze_->urzadzenieZastepcze();
        s.czasMinal = lacze_->CzasMinal();
        s.brakPolaczenia = S.BrakPolaczenia;
        s.bladLinii = lacze_->port().opisBledu();
        if (!lacze_->port().otwarty()) {
            s.linia = StanLinii::BrakLinii;
        } else {
            switch (ostatniePytanie_) {
            case StanCentrali::Gotowa: s.linia = StanLinii::Gotowa; break;
            case StanCentrali::NieGotowa: s.linia = StanLinii::NieGotowa; break;
            case StanCentrali::BrakOdpowiedzi:
            case StanCentrali::BrakPortu: s.linia = StanLinii::Milczy; break;
            case StanCentrali::ObcaOdpowiedz: s.linia = StanLinii::Obca; break;
            }
        }
        return s;
    }

    void opublikuj() {
        Silnik* s = &silnik_;
        const StanSilnika st = obraz();
        const quint64 rozpoczetych = rozpoczetych_;
        const quint64 transferow = rozpoczetychTransferow_;
        QMetaObject::invokeMethod(
            s, [s, st, rozpoczetych, transferow] { s->opublikuj(st, rozpoczetych, transferow); },
            Qt::QueuedConnection);
    }

    void zakoncz() {
        wznowienie_.stop();
        if (lacze_) {
            lacze_->ustawPodsluch(nullptr);
            lacze_->port().zamknij();
        }
        lacze_.reset();
        porty_.reset();
        podsluch_.reset();
        thread()->quit();
    }

    Silnik& silnik_;
    Silnik::Zaleznosci z_;
    DialogiSilnika dialogi_;
    WidokSilnika widok_;
    std::unique_ptr<PortyZegary> porty_;
    std::unique_ptr<Lacze> lacze_;
    std::shared_ptr<PodsluchLacza> podsluch_;
    // A child, so that it moves to the engine's thread with its owner.
    QTimer wznowienie_;
    QMutex mutex_;
    std::deque<Zlecenie> kolejka_;
    bool trwa_ = false;
    bool zakonczyc_ = false;
    bool pytanieWlaczone_ = false;
    Rozmowa biezaca_ = Rozmowa::Brak;
    StanCentrali ostatniePytanie_ = StanCentrali::BrakOdpowiedzi;
    quint64 rozpoczetych_ = 0;
    quint64 rozpoczetychTransferow_ = 0;
    // Ticks to pass over after the device would not open: one more after each failure, up to
    // about half a minute between attempts.
    static constexpr int NajwiecejPominietychWznowien = 11;
    int nieudanychWznowien_ = 0;
    int pominWznowien_ = 0;
};

Silnik::Silnik(Zaleznosci z, QObject* rodzic) : QObject(rodzic), zegar_(z.zegar) {
    qRegisterMetaType<StanSilnika>();
    dialogi_ = z.dialogi;
    wykonawca_ = new WykonawcaSilnika(*this, std::move(z));
    wykonawca_->moveToThread(&watek_);
    watek_.setObjectName(QStringLiteral("silnik-lacza"));
    watek_.start();
    QMetaObject::invokeMethod(wykonawca_, [w = wykonawca_] { w->uruchom(); },
                              Qt::QueuedConnection);
}

Silnik::~Silnik() { zatrzymaj(); }

void Silnik::zatrzymaj() {
    if (zatrzymany_)
        return;
    zatrzymany_ = true;
    koniec_ = true;
    // Every wait of the engine's thread wakes on it, a network port's open included.
    stop_.podnies();
    WykonawcaSilnika* w = wykonawca_;
    QMetaObject::invokeMethod(w, [w] { w->zakonczGdyWolne(); }, Qt::QueuedConnection);
    // Every wait of the thread ends on the stop: it ends within milliseconds. One that does not
    // (a call no stop reaches) is said so, and still waited for: its objects refer to this one.
    if (!watek_.wait(QDeadlineTimer(NajdluzszeZatrzymanieMs))) {
        qWarning("Wątek łącza nie zakończył się w %d ms od zatrzymania.", NajdluzszeZatrzymanieMs);
        watek_.wait();
    }
    // Its thread has ended: nothing runs there any more.
    delete wykonawca_;
    wykonawca_ = nullptr;
}

void Silnik::poczatekStopu(quint64 numer, Rozmowa rodzaj) {
    QMutexLocker blokada(&mutexStopu_);
    biezacyNumer_ = StanSilnika::JestTransferem(rodzaj) ? numer : 0;
    biezacyRodzaj_ = rodzaj;
    if (koniec_.load())
        stop_.podnies();
    else if (biezacyNumer_ != 0 && biezacyNumer_ <= przerwijDo_[int(rodzaj)])
        // Stopped while it waited for its turn.
        stop_.podnies();
    else
        stop_.opusc();
}

void Silnik::koniecStopu() {
    QMutexLocker blokada(&mutexStopu_);
    biezacyNumer_ = 0;
    biezacyRodzaj_ = Rozmowa::Brak;
    if (!koniec_.load())
        stop_.opusc();
}

void Silnik::opublikuj(StanSilnika s, quint64 rozpoczetych, quint64 rozpoczetychTransferow) {
    rozpoczetych_ = std::max(rozpoczetych_, rozpoczetych);
    rozpoczetychTransferow_ = std::max(rozpoczetychTransferow_, rozpoczetychTransferow);
    stan_ = s;
    policzOczekujace();
    emit stanZmieniony(stan_);
}

void Silnik::policzOczekujace() {
    stan_.oczekujacych = int(przyjetych_ - std::min(przyjetych_, rozpoczetych_));
    stan_.oczekujacychTransferow =
        int(przyjetychTransferow_ - std::min(przyjetychTransferow_, rozpoczetychTransferow_));
}

void Silnik::zlec(Rozmowa rodzaj, Praca praca, std::function<void()> poKoncu) {
    if (zatrzymany_)
        return;
    ++przyjetych_;
    if (StanSilnika::JestTransferem(rodzaj))
        ++przyjetychTransferow_;
    wykonawca_->dodaj({rodzaj, std::move(praca), std::move(poKoncu), {}, przyjetych_});
    // The owner sees at once that something waits: its controls go off with the click.
    policzOczekujace();
    emit stanZmieniony(stan_);
}

void Silnik::pytajTeraz() {
    zlec(Rozmowa::Pytanie, RozmowaPytania);
}

void Silnik::ustawPort(int numer) {
    zlec(Rozmowa::Brak, [numer](KontekstRozmowy& k) { k.lacze.S.NumerPortu = numer; });
}

void Silnik::ustawUrzadzenieZastepcze(const QString& urzadzenie) {
    zlec(Rozmowa::Brak,
         [urzadzenie](KontekstRozmowy& k) { k.lacze.ustawUrzadzenieZastepcze(urzadzenie); });
}

void Silnik::ustawPytanie(bool wlaczone) {
    if (zatrzymany_)
        return;
    WykonawcaSilnika* w = wykonawca_;
    QMetaObject::invokeMethod(w, [w, wlaczone] { w->ustawPytanie(wlaczone); },
                              Qt::QueuedConnection);
}

void Silnik::ustawWznawianie(bool wlaczone) {
    if (zatrzymany_)
        return;
    WykonawcaSilnika* w = wykonawca_;
    QMetaObject::invokeMethod(w, [w, wlaczone] { w->ustawWznawianie(wlaczone); },
                              Qt::QueuedConnection);
}

void Silnik::wznowTeraz() {
    if (zatrzymany_)
        return;
    ++przyjetych_;
    WykonawcaSilnika::Zlecenie z;
    z.wlasne = [](WykonawcaSilnika& w) { w.tyknijWznowienie(); };
    wykonawca_->dodaj(std::move(z));
    policzOczekujace();
    emit stanZmieniony(stan_);
}

void Silnik::przerwij(std::initializer_list<Rozmowa> rodzaje) {
    if (zatrzymany_)
        return;
    QMutexLocker blokada(&mutexStopu_);
    // Everything of those kinds queued so far; the conversation running, when it is one of them.
    bool biezaca = false;
    for (int r = 0; r < LiczbaRodzajow; ++r) {
        const Rozmowa rodzaj = Rozmowa(r);
        const bool dotyczy = rodzaje.size() == 0
                                 ? StanSilnika::JestTransferem(rodzaj)
                                 : std::find(rodzaje.begin(), rodzaje.end(), rodzaj) != rodzaje.end();
        if (!dotyczy)
            continue;
        przerwijDo_[r] = przyjetych_;
        biezaca = biezaca || rodzaj == biezacyRodzaj_;
    }
    if (biezaca && biezacyNumer_ != 0 && biezacyNumer_ <= przyjetych_)
        stop_.podnies();
}

void Silnik::ustawPodsluch(std::shared_ptr<PodsluchLacza> podsluch) {
    if (zatrzymany_)
        return;
    WykonawcaSilnika* w = wykonawca_;
    QMetaObject::invokeMethod(w, [w, p = std::move(podsluch)] { w->ustawPodsluch(p); },
                              Qt::QueuedConnection);
}

void PodsluchWWatku::dodaj(Zdarzenie z) {
    QMutexLocker blokada(&mutex_);
    if (!kontekst_)
        return;
    czekajacychBajtow_ += z.bajty.size();
    czekajace_.push_back(std::move(z));
    // The owner's thread fell behind a flood: the oldest go first.
    while (czekajacychBajtow_ > NajwiecejCzekajacych && czekajace_.size() > 1) {
        czekajacychBajtow_ -= czekajace_.front().zostalo();
        pominiete_ += czekajace_.front().zostalo();
        czekajace_.pop_front();
    }
    // One delivery queued at a time; it queues the next itself while anything is left.
    if (!zlecone_) {
        zlecone_ = true;
        QMetaObject::invokeMethod(
            kontekst_, [ja = shared_from_this()] { ja->wydaj(); }, Qt::QueuedConnection);
    }
}

void PodsluchWWatku::wydaj() {
    std::vector<Zdarzenie> zdarzenia;
    PodsluchLacza* cel = nullptr;
    {
        QMutexLocker blokada(&mutex_);
        qsizetype bajtow = 0;
        while (!czekajace_.empty() && int(zdarzenia.size()) < ZdarzenNaRaz &&
               bajtow < BajtowNaRaz) {
            Zdarzenie& z = czekajace_.front();
            // A long run of bytes is handed over a piece at a time, in order; the run itself
            // stays as it came, only how far it went is kept.
            const qsizetype kawalek = std::min(z.zostalo(), BajtowNaRaz - bajtow);
            zdarzenia.push_back({z.rodzaj, z.ms,
                                 z.wydane == 0 && kawalek == z.bajty.size()
                                     ? std::move(z.bajty)
                                     : z.bajty.mid(z.wydane, kawalek)});
            z.wydane += kawalek;
            bajtow += kawalek;
            czekajacychBajtow_ -= kawalek;
            if (z.wydane < z.bajty.size())
                break;
            czekajace_.pop_front();
        }
        cel = kontekst_ ? cel_ : nullptr;
        zlecone_ = cel && !czekajace_.empty();
        if (zlecone_)
            QMetaObject::invokeMethod(
                kontekst_, [ja = shared_from_this()] { ja->wydaj(); }, Qt::QueuedConnection);
    }
    if (!cel)
        return;
    for (const Zdarzenie& z : zdarzenia) {
        if (z.rodzaj == 0)
            cel->wyslano(z.ms, z.bajty);
        else if (z.rodzaj == 1)
            cel->odebrano(z.ms, z.bajty);
        else if (z.rodzaj == 2)
            cel->czasMinal(z.ms);
        else
            cel->odrzucono(z.ms, z.bajty);
    }
}

qint64 PodsluchWWatku::pominieteBajty() const {
    QMutexLocker blokada(&mutex_);
    return pominiete_;
}

void PodsluchWWatku::odlacz() {
    QMutexLocker blokada(&mutex_);
    kontekst_ = nullptr;
    cel_ = nullptr;
    czekajace_.clear();
    czekajacychBajtow_ = 0;
}
