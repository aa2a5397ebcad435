#pragma once
// The test database of the cash book: the core's tables and the finance
// ones with their first rows, a user "MARIA" whose rights the test sets,
// two operations, two accounts of the chart, a cost centre and a current
// account.
#include "core/LancamentoCaixa.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"

template <class B>
class BancoCaixa : public coreteste::BancoAplicacao<B> {
protected:
    BancoCaixa() : coreteste::BancoAplicacao<B>({finance::DeclararTabelas}, true) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        finance::CriarLinhasIniciais(this->d);
        this->Entrar(QStringLiteral("MARIA"));
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "01"}, {"Descricao", "Caixa geral"}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", "02"}, {"Descricao", "Banco do Brasil"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "3.1"}, {"Descricao", "Aluguel"}, {"Movimento", "T"},
                                                   {"TipoDespesa", "T"}, {"Grupo", "0001"}});
        this->inserir(QStringLiteral("Despesas"), {{"Despesa", "4.1"}, {"Descricao", "Fretes recebidos"},
                                                   {"Movimento", "T"}, {"TipoDespesa", "F"}});
        this->inserir(QStringLiteral("Cad_GruposDespesas"), {{"Grupo", "0001"}, {"Descricao", "Administração"}});
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", "00001"}, {"Nome", "Conta do sócio"}, {"CCorrente", "T"}, {"Bloqueio", "F"}});
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", "Transportes Pradomeris Ltda"}});
    }

    // A row posted by code (a settlement, a closing), as other windows write them.
    qint64 lancar(const QString& origem, const QString& historico, const char* valor, int diasAtras = 0,
                  std::optional<qint64> chave3 = std::nullopt, const QString& despesa = {})
    {
        core::LancamentoCaixa l;
        l.data = QDate::currentDate().addDays(-diasAtras);
        l.documento = QStringLiteral("DOC");
        l.historico = historico;
        l.valor = *Currency::parse(QString::fromLatin1(valor));
        l.operacao = QStringLiteral("01");
        l.origem = origem;
        l.chave3 = chave3;
        l.despesaEscolhida = despesa;
        return core::LancarCaixa(this->d, l);
    }
    qlonglong auditorias() { return this->contar(QStringLiteral("SELECT COUNT(*) FROM LogSeguranca WHERE Origem = 'Caixa'")); }
    QVariant campoCaixa(qint64 chave, const QString& coluna)
    {
        return this->valor(QStringLiteral("SELECT %1 FROM Caixa WHERE Chave = ?").arg(coluna), {chave});
    }
};
