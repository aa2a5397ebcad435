#pragma once
// "Títulos recebidos" (fiscal view): the period and the bearer ("Todas" or
// a bank operation); after the preview it offers the copy into the workbook.
#include "fiscal/RelatoriosFiscais.h"

class QComboBox;

namespace fiscal {

class TFPar_TitulosRecebidosFiscal : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    explicit TFPar_TitulosRecebidosFiscal(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBOperacoes = nullptr;   // "Portador"
    QString UltimaPlanilha;             // the copy the last export opened

protected:
    void Rodar() override;
};

}
