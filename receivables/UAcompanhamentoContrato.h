#pragma once
// "Acompanhamento da cobrança" of a contract title: its dated notes
// (`AcompanhamentoContrato`). A posted note (new or edited) sets the
// title's `Acompanhamento` "T" through the titles' rule, and the flag goes
// back to "F" when the last note is deleted. A note being typed is kept
// when the window closes; an empty one is dropped.
#include "receivables/JanelaNotasTitulo.h"

class TFAcompanhamentoContrato : public receivables::JanelaNotasTitulo {
    Q_OBJECT
public:
    // The notes of the contract title `chave2` (`Contratos.Chave2`).
    TFAcompanhamentoContrato(db::Database& banco, qint64 chave2, QWidget* parent = nullptr);

    db::Table& TAcompanhamentoCobranca = Notas;
    ui::GradeEdicao*& DBGAcompanhamento = Grade;
    void Fechra1Click() { reject(); }
};
