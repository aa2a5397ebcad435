#pragma once
// The parameter windows of the titles, forecasts and expenses of the fiscal
// books: the period, back on today each time the window shows; "Total de
// despesas" adds the type of report ("Analítico", "Sintético").
#include "fiscal/URel_TitulosER.h"

class QComboBox;

namespace fiscal {

class JanelaListaFiscal : public relatorios::JanelaFiscal {
    Q_OBJECT
public:
    JanelaListaFiscal(db::Database& banco, const QString& nome, livros::Lista lista, QWidget* parent = nullptr);

protected:
    void Rodar() override;
    void showEvent(QShowEvent* e) override;
    livros::Lista m_lista;
};

class TFPar_CARDP : public JanelaListaFiscal {
    Q_OBJECT
public:
    explicit TFPar_CARDP(db::Database& banco, QWidget* parent = nullptr);
};

class TFPar_CAPER : public JanelaListaFiscal {
    Q_OBJECT
public:
    explicit TFPar_CAPER(db::Database& banco, QWidget* parent = nullptr);
};

class TFPar_TitulosPagosER : public JanelaListaFiscal {
    Q_OBJECT
public:
    explicit TFPar_TitulosPagosER(db::Database& banco, QWidget* parent = nullptr);
};

class TFPar_PrevisoesER : public JanelaListaFiscal {
    Q_OBJECT
public:
    explicit TFPar_PrevisoesER(db::Database& banco, QWidget* parent = nullptr);
};

class TFPar_DespesasER : public JanelaListaFiscal {
    Q_OBJECT
public:
    explicit TFPar_DespesasER(db::Database& banco, QWidget* parent = nullptr);
    QComboBox* CBTipo = nullptr;   // "Analítico", "Sintético"

protected:
    void Rodar() override;
};

}
