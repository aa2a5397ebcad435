// A code the program writes by itself is checked as a typed one is: every
// writer that posts a register's code by statement (the cash book's one
// writer, the títulos' one writer, the keyed insert the counter sale and
// production use, the archive), given a code of no register row, is refused
// with the message that names the field and the register as the clerk knows
// them, and nothing of its work stays; the same writer with codes of the
// registers, the cash book's own account "AU" and the archive's own
// operation "AM" writes. One table of cases, both back-ends.
#include "core/ArquivoMorto.h"
#include "core/InsercaoComChave.h"
#include "core/LancamentoCaixa.h"
#include "core/Titulos.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Referencias.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasCadastros.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <cstdio>
#include <functional>

namespace {

QString desfechoEscrito(const std::function<void()>& f)
{
    try {
        f();
        return QStringLiteral("gravado");
    } catch (const db::CodigoInexistente& e) {
        return QStringLiteral("inexistente: ") + e.mensagem();
    } catch (const ErroComMensagem& e) {
        return QStringLiteral("erro: ") + e.mensagem();
    }
}

QString inexistente(const char* codigo, const char* campo, const char* cadastro)
{
    return QStringLiteral("inexistente: O código \"%1\" informado em %2 não existe no cadastro %3.")
        .arg(QString::fromUtf8(codigo), QString::fromUtf8(campo), QString::fromUtf8(cadastro));
}

}

template <class B>
class CodigosEscritos : public coreteste::BancoAplicacao<B> {
protected:
    CodigosEscritos()
        : coreteste::BancoAplicacao<B>({registrations::DeclararTabelasCadastros, sales::DeclararTabelas, stock::DeclararTabelas,
                                        receivables::DeclararTabelas, finance::DeclararTabelas})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('00001', 'CLIENTE UM')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('01', 'BOLETO')"));
        this->exec(QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('01', 'CAIXA')"));
        this->exec(QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES ('3.1', 'DESPESAS')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('P1', 'PRODUTO', 'F')"));
    }
    // Every row the writers of the table write.
    QString retrato()
    {
        QStringList r;
        for (const char* t : {"Caixa", "CAReceber", "Estoque"})
            r << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))));
        r << this->valor(QStringLiteral("SELECT MIN(Cliente) FROM CAReceber")).toString();
        return r.join(u' ');
    }
    static core::LancamentoCaixa lancamento()
    {
        core::LancamentoCaixa l;
        l.data = QDate(2026, 12, 1);
        l.historico = QStringLiteral("TESTE");
        l.valor = Currency::fromInt(10);
        l.operacao = QStringLiteral("01");
        l.auditoria = QStringLiteral("TESTE");
        return l;
    }
    qint64 titulo(const QString& cliente, const QString& tipo, const QString& portador)
    {
        return car::Incluir(this->d,
                            {QStringLiteral("Chave"), QStringLiteral("Documento"), QStringLiteral("Cliente"), QStringLiteral("Tipo"),
                             QStringLiteral("Portador"), QStringLiteral("Valor"), QStringLiteral("Cancelado")},
                            {QStringLiteral("00009"), QStringLiteral("000009"), cliente, tipo, portador, 100.0, QStringLiteral("F")});
    }
};

TYPED_TEST_SUITE(CodigosEscritos, bancoteste::Todos);

TYPED_TEST(CodigosEscritos, CadaEscritorConfereOCodigoQueGrava)
{
    using Self = std::remove_reference_t<decltype(*this)>;
    const char* banco = TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird";
    struct Caso {
        const char* nome;
        std::function<void(Self&)> preparar;   // rows the case needs first (may be empty)
        std::function<void(Self&)> escrever;
        QString esperado;
    };
    const auto caixa = [](std::function<void(core::LancamentoCaixa&)> mudar) {
        return [mudar](Self& t) {
            core::LancamentoCaixa l = Self::lancamento();
            mudar(l);
            core::LancarCaixa(t.d, l);
        };
    };
    const QList<Caso> casos = {
        {"caixa: operação inexistente", {}, caixa([](core::LancamentoCaixa& l) { l.operacao = QStringLiteral("ZZ"); }),
         inexistente("ZZ", "Operação", "Operações")},
        {"caixa: conta escolhida inexistente", {}, caixa([](core::LancamentoCaixa& l) { l.despesaEscolhida = QStringLiteral("9.9"); }),
         inexistente("9.9", "Plano de contas", "Plano de contas")},
        {"caixa: conta do item inexistente", {}, caixa([](core::LancamentoCaixa& l) { l.despesaDoItem = QStringLiteral("9.8"); }),
         inexistente("9.8", "Plano de contas", "Plano de contas")},
        {"caixa: conta escolhida do cadastro", {}, caixa([](core::LancamentoCaixa& l) { l.despesaEscolhida = QStringLiteral("3.1"); }),
         QStringLiteral("gravado")},
        {"caixa: conta automática AU", {}, caixa([](core::LancamentoCaixa&) {}), QStringLiteral("gravado")},
        {"caixa: saldo inicial de conta corrente (operação AM)", {},
         caixa([](core::LancamentoCaixa& l) {
             l.operacao = arquivomorto::OperacaoConta;
             l.semDespesa = true;
         }),
         QStringLiteral("gravado")},
        {"título: cliente inexistente", {},
         [](Self& t) { t.titulo(QStringLiteral("99999"), QStringLiteral("01"), QStringLiteral("01")); },
         inexistente("99999", "Cliente", "Clientes")},
        {"título: recebimento inexistente", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("99"), QStringLiteral("01")); },
         inexistente("99", "Recebimento", "Recebimentos")},
        {"título: portador inexistente", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("01"), QStringLiteral("99")); },
         inexistente("99", "Portador", "Operações")},
        {"título: códigos do cadastro", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("01"), QStringLiteral("01")); }, QStringLiteral("gravado")},
        {"título acrescentado: cliente inexistente", {},
         [](Self& t) {
             car::Acrescentar(t.d, {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Valor")},
                              {QStringLiteral("00009"), QStringLiteral("99999"), 100.0});
         },
         inexistente("99999", "Cliente", "Clientes")},
        {"estoque por inserção com chave: produto inexistente", {},
         [](Self& t) {
             core::InserirComChave(t.d, QStringLiteral("Estoque"),
                                   {QStringLiteral("Chave1"), QStringLiteral("Produto"), QStringLiteral("Quantidade")},
                                   {QStringLiteral("00009"), QStringLiteral("ZZ"), 1.0}, QStringLiteral("Chave2"));
         },
         inexistente("ZZ", "Produto", "Produtos")},
        {"estoque por inserção com chave: produto do cadastro", {},
         [](Self& t) {
             core::InserirComChave(t.d, QStringLiteral("Estoque"),
                                   {QStringLiteral("Chave1"), QStringLiteral("Produto"), QStringLiteral("Quantidade")},
                                   {QStringLiteral("00009"), QStringLiteral("P1"), 1.0}, QStringLiteral("Chave2"));
         },
         QStringLiteral("gravado")},
        {"arquivo morto: saldo de um produto que não está no cadastro",
         [](Self& t) {
             // A movement written before its product's code was checked.
             t.exec(QStringLiteral("INSERT INTO Estoque (Chave1, Data, Produto, Quantidade, Tipo, Cancelado) "
                                   "VALUES ('00008', ?, 'ZZ', 5, 'Entrada', 'F')"),
                    {db::sql::toDb(t.d.backend(), db::FieldType::DateTime, QDateTime(QDate(2020, 1, 1), QTime(0, 0)))});
         },
         [](Self& t) { arquivomorto::Arquivar(t.d, QDate(2021, 1, 1)); }, inexistente("ZZ", "Produto", "Produtos")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"Caixa", "CAReceber", "Estoque"}) this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        if (c.preparar) c.preparar(*this);
        const QString antes = this->retrato();
        const QString desfecho = desfechoEscrito([&] { c.escrever(*this); });
        EXPECT_EQ(desfecho, c.esperado);
        if (desfecho != u"gravado") {
            EXPECT_EQ(this->retrato(), antes);   // nothing of the refused work stays
        }
        std::printf("CASO|%s|%s|%s\n", banco, c.nome, qPrintable(desfecho));
    }
}

// A title's client changed to a code of no register row: refused, the title
// keeps its client.
TYPED_TEST(CodigosEscritos, TituloAlteradoParaClienteInexistente)
{
    const qint64 chave2 = this->titulo(QStringLiteral("00001"), QStringLiteral("01"), QStringLiteral("01"));
    const QString desfecho = desfechoEscrito(
        [&] { car::AlterarTitulo(this->d, chave2, {QStringLiteral("Cliente")}, {QStringLiteral("99999")}); });
    EXPECT_EQ(desfecho, inexistente("99999", "Cliente", "Clientes"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cliente FROM CAReceber WHERE Chave2 = ?"), {chave2}).toString(),
              QStringLiteral("00001"));
    EXPECT_EQ(desfechoEscrito([&] { car::AlterarTitulo(this->d, chave2, {QStringLiteral("Historico")}, {QStringLiteral("x")}); }),
              QStringLiteral("gravado"));
}

// The set-up of a database gives the cash book its own account "AU", once,
// on a new database and on one that lost it.
TYPED_TEST(CodigosEscritos, AContaAutomaticaEstaNoPlanoDeContas)
{
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Despesas WHERE Despesa = 'AU'")), 1);
    core::CriarTabelas(this->d);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Despesas WHERE Despesa = 'AU'")), 1);
    this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
    core::CriarTabelas(this->d);
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Descricao FROM Despesas WHERE Despesa = 'AU'")).toString(), QStringLiteral("AUTOM."));
}
