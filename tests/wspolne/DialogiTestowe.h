#pragma once
// Scripted answers for the dialogs seam: every question is recorded, and answered from the
// queues the test filled (OK, an empty answer, a cancelled file dialog when a queue is empty).

#include "model/Dialogi.h"

#include <QCoreApplication>
#include <QQueue>
#include <QStringList>
#include <functional>

class DialogiTestowe : public Dialogi {
public:
    Odpowiedz Komunikat(const QString& tekst, bool okIAnuluj = false) override {
        komunikaty << tekst;
        przyciski << okIAnuluj;
        zdarzenia << QStringLiteral("komunikat:") + tekst;
        if (naKomunikat)
            naKomunikat(tekst);
        if (okIAnuluj && !odpowiedziKomunikatow.isEmpty())
            return odpowiedziKomunikatow.dequeue();
        return Odpowiedz::Ok;
    }
    bool PodajTekst(const QString& pytanie, const QString& tytul, const QString& propozycja,
                    QString& odpowiedz) override {
        pytania << pytanie;
        tytuly << tytul;
        propozycje << propozycja;
        zdarzenia << QStringLiteral("pytanie:") + pytanie;
        if (naPytanie)
            naPytanie(pytanie);
        if (odpowiedzi.isEmpty()) {
            // Nothing scripted: an endless prompt would hang the test, so fail loudly instead.
            ++bezOdpowiedzi;
            odpowiedz = QStringLiteral("9");
            return true;
        }
        const QString a = odpowiedzi.dequeue();
        if (a.isNull())
            return false; // cancelled
        odpowiedz = a;
        return true;
    }
    // Answered from wybory: an index, or -1 to cancel; cancelled when the queue is empty.
    bool Wybierz(const QString& pytanie, const QString& /*tytul*/, const QStringList& pozycje,
                 int& wybor) override {
        pytaniaWyboru << pytanie;
        pozycjeWyboru << pozycje;
        zdarzenia << QStringLiteral("wybor:") + pytanie;
        if (wybory.isEmpty())
            return false;
        const int w = wybory.dequeue();
        if (w < 0 || w >= pozycje.size())
            return false;
        wybor = w;
        return true;
    }
    bool PlikDoOdczytu(const OpisDialoguPliku& opis, QString& sciezka) override {
        dialogiPlikow << opis;
        if (naDialogPliku)
            naDialogPliku(opis);
        zdarzenia << QStringLiteral("otworz:") + opis.filtr;
        if (plikiDoOdczytu.isEmpty())
            return false;
        sciezka = plikiDoOdczytu.dequeue();
        return !sciezka.isNull();
    }
    bool PlikDoZapisu(const OpisDialoguPliku& opis, QString& sciezka) override {
        dialogiPlikow << opis;
        if (naDialogPliku)
            naDialogPliku(opis);
        zdarzenia << QStringLiteral("zapisz:") + opis.filtr;
        if (plikiDoZapisu.isEmpty())
            return false;
        sciezka = plikiDoZapisu.dequeue();
        return !sciezka.isNull();
    }

    // Answered from odpowiedziBezCzekania (No when it is empty) on a later pass of the event
    // loop, as a user would; the answer is not given at all while wstrzymajOdpowiedzi is set.
    void PytanieBezCzekania(const QString& tekst,
                            std::function<void(Odpowiedz)> odpowiedz) override {
        pytaniaBezCzekania << tekst;
        zdarzenia << QStringLiteral("pytanie bez czekania:") + tekst;
        if (wstrzymajOdpowiedzi) {
            wstrzymane.append(std::move(odpowiedz));
            return;
        }
        const Odpowiedz a =
            odpowiedziBezCzekania.isEmpty() ? Odpowiedz::Anuluj : odpowiedziBezCzekania.dequeue();
        QMetaObject::invokeMethod(
            qApp, [odpowiedz = std::move(odpowiedz), a] { odpowiedz(a); }, Qt::QueuedConnection);
    }

    QStringList komunikaty, pytania, tytuly, propozycje, zdarzenia;
    QStringList pytaniaBezCzekania;
    QStringList pytaniaWyboru;
    QList<QStringList> pozycjeWyboru;
    QQueue<int> wybory;
    QQueue<Odpowiedz> odpowiedziBezCzekania;
    bool wstrzymajOdpowiedzi = false;
    QList<std::function<void(Odpowiedz)>> wstrzymane;
    QList<bool> przyciski; // for every message: shown with OK and Cancel rather than OK alone
    QList<OpisDialoguPliku> dialogiPlikow;
    QQueue<Odpowiedz> odpowiedziKomunikatow;
    QQueue<QString> odpowiedzi; // a null QString cancels the input dialog
    QQueue<QString> plikiDoOdczytu, plikiDoZapisu;
    int bezOdpowiedzi = 0;
    std::function<void(const QString&)> naKomunikat;
    std::function<void(const QString&)> naPytanie;
    std::function<void(const OpisDialoguPliku&)> naDialogPliku;
};
