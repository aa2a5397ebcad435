#pragma once
// "Posição do cliente" (TFParPosicaoCliente) and "Posição do fornecedor"
// (TFParPosicaoFornecedor): the party, the kind of position and the period;
// "Executar" reads the party's lists and previews the chosen layout.
#include "core/RelatorioParametros.h"

class QAction;

namespace db { class Database; }

class TFParPosicaoCliente : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFParPosicaoCliente(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBClientes;   // "Nome do cliente"
    QComboBox* CBTipo;       // "Tipo do relatório"
    QAction* Clientes1;      // "Clientes" (F2)
    QDate hoje = QDate::currentDate();   // the day delays count from (tests set it)

    // F2: the client lookup; the chosen code is used until the list changes.
    void Clientes1Click();
    // The client the run uses: the F2 code, else the first of the listed name.
    QString CodigoCliente() const;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    QString m_codigoF2;   // the client chosen through F2
    bool m_escolhendoF2 = false;
};

class TFParPosicaoFornecedor : public core::JanelaRelatorio {
    Q_OBJECT
public:
    explicit TFParPosicaoFornecedor(db::Database& banco, QWidget* parent = nullptr);

    QComboBox* CBFornecedor;   // "Nome do fornecedor"
    QComboBox* CBTipo;         // "Tipo do relatório"
    QAction* Fornecedores1;    // "Fornecedores" (F2)
    QDate hoje = QDate::currentDate();

    void Fornecedores1Click();
    // After a run the window closes, unless NF79 or NF52 keeps it open.
    void accept() override;

protected:
    void Rodar() override;

private:
    db::Database& m_banco;
    bool m_ficaAberta = false;
};

namespace finance {
void RegistrarPosicao();
}
