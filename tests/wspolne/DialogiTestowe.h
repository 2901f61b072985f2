#pragma once
// Scripted answers for the dialogs seam: every question is recorded, and answered from the
// queues the test filled (OK, an empty answer, a cancelled file dialog when a queue is empty).

#include "model/Dialogi.h"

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

    QStringList komunikaty, pytania, tytuly, propozycje, zdarzenia;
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
