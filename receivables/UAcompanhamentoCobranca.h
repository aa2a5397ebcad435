#pragma once
// "Acompanhamento da cobrança": the dated collection notes of one title.
// The navigator inserts, deletes, edits, posts and cancels; a posted note
// flags the title "T" and closing the window with no note left flags it
// "F". A note being typed is posted when the window closes; an empty one is
// dropped.
#include "receivables/JanelaNotasTitulo.h"

class TFAcompanhamentoCobranca : public receivables::JanelaNotasTitulo {
    Q_OBJECT
public:
    // The notes of the title `chave2` (`CAReceber.Chave2`).
    TFAcompanhamentoCobranca(db::Database& banco, qint64 chave2, QWidget* parent = nullptr);

    db::Table& TAcompanhamento = Notas;
    ui::GradeEdicao*& DBGrid1 = Grade;
};
