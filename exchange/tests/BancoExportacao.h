#pragma once
// The test database of the accounting export: the core's and the finance
// tables, a company, one operation and three accounts of the chart (one of
// them the automatic account "AU"), and the cash rows of June 2023 that the
// movement files are checked against, with the rows the export leaves out.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"

#include <QDateTime>

template <class B>
class BancoExportacao : public coreteste::BancoAplicacao<B> {
protected:
    BancoExportacao() : coreteste::BancoAplicacao<B>({finance::DeclararTabelas}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}, {"Sigla", "PRAD"},
                                                      {"CGC", "12.345.678/0001-95"}, {"UF", "SP"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}, {"CC", "1234"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Fretes recebidos"}, {"Codigo", "411"}});
        this->inserir(QStringLiteral("Despesas"),
                      {{"Despesa", "3.1"}, {"Descricao", "Manutenção de veículos"}, {"Codigo", "3101"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "AU"}, {"Descricao", "Automático"}, {"Codigo", "999"}});
    }

    // A cash row with ER "T", not cancelled, unless the extra values say otherwise.
    void caixa(const QDateTime& data, const char* valor, const QString& despesa, const QString& historico,
               const QString& documento, bancoteste::Valores extra = {})
    {
        bancoteste::Valores v{{"Data", data},         {"Valor", QString::fromLatin1(valor)},
                              {"Despesa", despesa},   {"Historico", historico},
                              {"Documento", documento}, {"Operacao", "01"},
                              {"ER", "T"},            {"Cancelado", "F"},
                              {"Grupo", "ADM"},       {"Debito", QString::fromLatin1(valor[0] == '-' ? "T" : "F")}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v[it.key()] = it.value();
        this->inserir(QStringLiteral("Caixa"), v);
    }
    static QDateTime em(int dia, int mes = 6, int ano = 2023, int h = 10, int m = 0)
    {
        return QDateTime(QDate(ano, mes, dia), QTime(h, m));
    }

    // The four rows of June 2023 that the export takes, in the order of the
    // file, and one of each kind it leaves out.
    void fixturaJunho()
    {
        caixa(em(5), "150.00", "4.1", "Frete CT-e 123", "123");
        caixa(em(6), "-89.90", "3.1", QStringLiteral("Troca de óleo \"rápida\", filtro"), "NF 55");
        caixa(em(7), "0", "4.1", QStringLiteral("Ajuste \u2192 zero"), QString());
        caixa(em(30, 6, 2023, 23, 59), "-0.50", "3.1", "Tarifa", "T1");
        // Left out.
        caixa(em(8), "10.00", "AU", "Automático", "AU1");
        caixa(em(9), "11.00", "4.1", "Não ER", "ER1", {{"ER", "F"}});
        caixa(em(10), "12.00", "4.1", "Cancelado", "CAN", {{"Cancelado", "T"}});
        caixa(em(11), "13.00", "9.9", "Sem conta", "SC");
        caixa(em(12), "14.00", "4.1", "Sem operação", "SO", {{"Operacao", "77"}});
        caixa(em(31, 5, 2023, 23, 59), "15.00", "4.1", "Antes", "A");
        caixa(em(1, 7, 2023, 0, 0), "16.00", "4.1", "Depois", "D");
    }
};
