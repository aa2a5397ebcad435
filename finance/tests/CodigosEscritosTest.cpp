// A code the program writes by itself is checked as a typed one is: every
// writer that posts a register's code by statement (the cash book's one
// writer, the títulos' one writer, the keyed insert the counter sale and
// production use), given a code of no register row, is refused with the
// message that names the field and the register as the clerk knows them,
// and nothing of its work stays; the same writer with codes of the
// registers, the cash book's own account "AU" and the archive's own
// operation "AM" writes. Rows an older version stored with a code no
// register holds any more are still settled (whole, in part, with
// interest), charged interest, split, unified, returned as a cheque, marked
// for the bank, read and archived, while a code of its own such a path
// writes is still looked up. One table of cases, both back-ends.
#include "core/ArquivoMorto.h"
#include "core/InsercaoComChave.h"
#include "core/LancamentoCaixa.h"
#include "core/Titulos.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/Parcelamento.h"
#include "receivables/TitulosReceber.h"
#include "platform/db/Referencias.h"
#include "platform/db/Transaction.h"
#include "receivables/TabelasReceber.h"
#include "registrations/TabelasCadastros.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <cstdio>
#include <functional>

namespace {

// Reduces a write to one line of text that the tests can compare whole. The handlers are tried in
// order, so a CodigoInexistente always comes out with the prefix "inexistente: ", and any other
// ErroComMensagem with "erro: ". An exception of neither type is not caught here and fails the
// running test.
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

// Builds the full text expected from desfechoEscrito for a refused code, prefix included, so a
// case also fails when the field or the register is worded differently. For "ZZ", "Operação",
// "Operações" it gives: inexistente: O código "ZZ" informado em Operação não existe no cadastro
// Operações. The arguments are read as UTF-8 because the names carry accents.
QString inexistente(const char* codigo, const char* campo, const char* cadastro)
{
    return QStringLiteral("inexistente: O código \"%1\" informado em %2 não existe no cadastro %3.")
        .arg(QString::fromUtf8(codigo), QString::fromUtf8(campo), QString::fromUtf8(cadastro));
}

}

// The fixture is built once per test and per back-end. The base class depends on B, so its members
// must be reached through this-> or a qualified name; a bare exec or contar would not be looked up
// there.
template <class B>
class CodigosEscritos : public coreteste::BancoAplicacao<B> {
protected:
    // The base gets the functions that declare the tables of the five modules. A case that touches
    // a table of another module needs that module's function added to this list.
    CodigosEscritos()
        : coreteste::BancoAplicacao<B>({registrations::DeclararTabelasCadastros, sales::DeclararTabelas, stock::DeclararTabelas,
                                        receivables::DeclararTabelas, finance::DeclararTabelas})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // The base's SetUp may skip the test or fail fatally, and either one only returns from
        // that function. Without this check the inserts below would run without a prepared
        // database.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        // One row per register, holding the codes the cases treat as existing: client 00001, form
        // of receipt 01, operation 01, account 3.1 and product P1. Operation 01 also serves as the
        // Portador of a título, which is looked up among the operations. Adding a row with a code
        // such as 99, ZZ or 9.9 would turn refusals expected below into writes.
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('00001', 'CLIENTE UM')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('01', 'BOLETO')"));
        this->exec(QStringLiteral("INSERT INTO Operacoes (Operacao, Descricao) VALUES ('01', 'CAIXA')"));
        this->exec(QStringLiteral("INSERT INTO Despesas (Despesa, Descricao) VALUES ('3.1', 'DESPESAS')"));
        this->exec(QStringLiteral("INSERT INTO Cad_Produtos (Produto, Descricao, Servico) VALUES ('P1', 'PRODUTO', 'F')"));
    }
    // Every row the writers of the table write.
    QString retrato()
    {
        // The snapshot is the row counts of the three tables plus the smallest client code, for
        // example "Caixa=0 CAReceber=1 Estoque=0 00002". With no título, MIN yields null, which
        // becomes an empty last part. Two snapshots are compared as text, so the order of the
        // parts must stay fixed.
        QStringList r;
        for (const char* t : {"Caixa", "CAReceber", "Estoque"})
            r << QStringLiteral("%1=%2").arg(QLatin1String(t)).arg(this->contar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))));
        r << this->valor(QStringLiteral("SELECT MIN(Cliente) FROM CAReceber")).toString();
        return r.join(u' ');
    }
    // The key of the título of document 00007.
    qint64 chaveAntiga() { return this->valor(QStringLiteral("SELECT MIN(Chave2) FROM CAReceber WHERE Chave = '00007'")).toLongLong(); }
    // A cash entry that is accepted as it stands. Each cash case changes only what it tests, so a
    // refusal can be traced to that one change. No account is filled in here, which is what the
    // automatic account case relies on.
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
    // Writes a título of 100 through car::Incluir and returns its key, the value of Chave2.
    // Columns and values are paired by position, so both lists must be changed together. The three
    // codes come from the caller, so that one can be wrong while the others are right.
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
    // Used only in the result line printed for each case; the expected results are the same on
    // both back-ends.
    const char* banco = TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird";
    // One row of the table. The rows are filled by position, so the order of the members matters,
    // and the last two may be left out when the outcome alone is enough. The functions take the
    // fixture as a parameter because the table is built before any of them runs.
    struct Caso {
        const char* nome;
        std::function<void(Self&)> preparar;   // rows the case needs first (may be empty)
        std::function<void(Self&)> escrever;
        QString esperado;
        // What the rows show after a write that went through (may be empty).
        std::function<QString(Self&)> efeito = {};
        // Compared only when efeito is set. A case that expects no rows gives an empty text here.
        QString efeitoEsperado = {};
    };
    // Turns a change to the valid entry into a function for the table. The change is captured by
    // value, because the parameter is gone by the time the case runs.
    const auto caixa = [](std::function<void(core::LancamentoCaixa&)> mudar) {
        return [mudar](Self& t) {
            core::LancamentoCaixa l = Self::lancamento();
            mudar(l);
            core::LancarCaixa(t.d, l);
        };
    };
    // A título of client 00002 written before the client's code was looked
    // up, the client then deleted from the register: data of an older
    // version, which is still settled, marked, archived and read.
    const auto tituloAntigo = [](const QVariant& recebimento) {
        // A null recebimento leaves the título open, and a date makes it already settled. The date
        // is captured by value for the same reason as in the cash helper.
        return [recebimento](Self& t) {
            t.exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('00002', 'CLIENTE DOIS')"));
            // The row is put in by the fixture's inserir and not by a writer under test, so it
            // reaches the table without the look-up those writers make.
            t.inserir(QStringLiteral("CAReceber"),
                      {{"Chave", "00007"}, {"Documento", "000007"}, {"Cliente", "00002"}, {"Tipo", "01"}, {"Portador", "01"},
                       {"Valor", 100.0}, {"Emissao", QDate(2020, 1, 10)}, {"Vencimento", QDate(2020, 2, 10)},
                       {"Recebimento", recebimento}, {"Cancelado", "F"}});
            // From here on the título holds a code that its register lacks. Removing the client
            // also lets the next case insert 00002 again, since the cleaning between cases does
            // not touch the registers.
            t.exec(QStringLiteral("DELETE FROM Cad_Clientes WHERE Cliente = '00002'"));
        };
    };
    const auto baixa = [](double valor, double juros) {
        return [valor, juros](Self& t) {
            // The amount received includes the interest: 105 with 5 of interest settles the 100 of
            // the título and leaves a second settled row of 5. With 40 and no interest, the
            // expected rows are the original 100 settled, 40 settled and 60 open.
            receivables::ParametrosBaixa p;
            p.dataBaixa = QDate(2020, 2, 10);
            p.operacao = QStringLiteral("01");
            p.valor = Currency::fromDouble(valor);
            p.juros = Currency::fromDouble(juros);
            receivables::OpcoesBaixa o;
            // The current day is handed in as a fixed date, equal to the settlement date, so the
            // result does not depend on the day the test runs. The other helpers set hoje for the
            // same reason.
            o.hoje = QDate(2020, 2, 10);
            // The key is read when the case runs, because each case inserts its own título and the
            // key is not known while the table is being built.
            receivables::BaixarTitulos(t.d, {t.chaveAntiga()}, p, o);
        };
    };
    // The títulos of document 00007: client, value, settled or open.
    const auto titulosAntigos = [](Self& t) {
        QStringList r;
        // Ordering by Chave2 gives the rows a fixed sequence, which the expected texts depend on.
        // The value passes through fromDb because the stored form of money depends on the
        // back-end; after that both give the same text, such as "100.00".
        db::sql::Statement q = db::sql::exec(
            t.d, QStringLiteral("SELECT Cliente, Valor, Recebimento FROM CAReceber WHERE Chave = '00007' ORDER BY Chave2"));
        while (q->next())
            r << QStringLiteral("%1 %2 %3").arg(q->value(0).toString(),
                                                Currency::fromRaw(db::sql::fromDb(t.d.backend(), db::FieldType::Money, q->value(1))
                                                                      .toLongLong())
                                                    .toPlainString(2),
                                                q->value(2).isNull() ? QStringLiteral("aberto") : QStringLiteral("baixado"));
        // With no título of document 00007 left, the result is empty, which is what the archiving
        // case expects.
        return r.join(u", ");
    };
    // A second título of document 00007 for the same client (unification).
    const auto doisTitulosAntigos = [tituloAntigo](Self& t) {
        // The first título comes from the single case, which has already deleted the client when
        // it returns. The second one, of 50, is therefore inserted while 00002 is missing from the
        // register. Its document differs, but Chave stays 00007 so that unificar and
        // titulosAntigos find both.
        tituloAntigo({})(t);
        t.inserir(QStringLiteral("CAReceber"),
                  {{"Chave", "00007"}, {"Documento", "000007B"}, {"Cliente", "00002"}, {"Tipo", "01"}, {"Portador", "01"},
                   {"Valor", 50.0}, {"Emissao", QDate(2020, 1, 10)}, {"Vencimento", QDate(2020, 3, 10)},
                   {"Cancelado", "F"}});
    };
    const auto juros = [](Self& t) {
        // The título is read as stored and handed on whole. The interest of 5 is expected as a
        // separate open row, with the 100 still open and its value unchanged.
        const std::optional<receivables::Titulo> lido = receivables::LerTitulo(t.d, t.chaveAntiga());
        receivables::ParametrosJuros p;
        p.valor = Currency::fromInt(5);
        p.vencimento = QDate(2020, 3, 10);
        p.emissao = QDate(2020, 2, 20);
        receivables::AtualizacaoTitulo(t.d, *lido, p);
    };
    const auto unificar = [](Self& t) {
        // All keys of document 00007 are collected before the call, since unifying changes the
        // rows being read. Titles of 100 and 50 must end settled, with one new open título of 150
        // for the same missing client.
        QList<qint64> chaves;
        db::sql::Statement q = db::sql::exec(t.d, QStringLiteral("SELECT Chave2 FROM CAReceber WHERE Chave = '00007' ORDER BY Chave2"));
        while (q->next()) chaves << q->value(0).toLongLong();
        receivables::OpcoesUnificacao o;
        o.hoje = QDate(2020, 2, 20);
        receivables::UnificarTitulos(t.d, chaves, QDate(2020, 4, 10), o);
    };
    const auto devolverCheque = [](const char* operacao) {
        return [operacao](Self& t) {
            // The título is prepared as settled, as a cheque must be before it comes back. The
            // return keeps that row settled and adds an open one of 100. The operation is a code
            // given now, so "99" is refused even though the old client is accepted.
            receivables::DevolucaoCheque d;
            d.data = QDate(2020, 2, 20);
            d.operacao = QString::fromLatin1(operacao);
            receivables::DevolverCheques(t.d, {t.chaveAntiga()}, false, d, {});
        };
    };
    const auto parcelar = [](const char* tipo, const char* portador) {
        return [tipo, portador](Self& t) {
            // Two parts of 50 replace the 100. They fall due on 10 March and 10 April 2020, since
            // the month is 2 + i, and carry the documents 000007-1 and 000007-2. An empty tipo or
            // portador is not looked up as a new code, while "99" in either one is.
            QList<receivables::Parcela> ps;
            for (int i : {1, 2}) {
                receivables::Parcela p;
                p.vencimento = QDate(2020, 2 + i, 10);
                p.documento = QStringLiteral("000007-%1").arg(i);
                p.tipo = QString::fromLatin1(tipo);
                p.portador = QString::fromLatin1(portador);
                p.valor = Currency::fromInt(50);
                ps << p;
            }
            receivables::OpcoesParcelamento o;
            o.hoje = QDate(2020, 2, 20);
            receivables::GravarParcelamento(t.d, t.chaveAntiga(), ps, o);
        };
    };
    // Refusals and writes stand side by side, so that a writer refusing everything or accepting
    // everything fails. Where a case has wrong and right variants, they differ only in the code
    // under test. The cases share no rows and can be reordered.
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
             // SetUp adds no operation with this code, so the case shows that the archive's own
             // operation is accepted by the cash book's writer without a row inserted for it here.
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
        // Codes are compared as stored: another spelling of a register's
        // code names no row; an empty or absent code names none and is not
        // looked up.
        {"título: cliente sem os zeros à esquerda", {},
         [](Self& t) { t.titulo(QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("01")); },
         inexistente("1", "Cliente", "Clientes")},
        {"título: recebimento sem o zero à esquerda", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("1"), QStringLiteral("01")); },
         inexistente("1", "Recebimento", "Recebimentos")},
        {"título: portador vazio", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("01"), QString()); }, QStringLiteral("gravado")},
        {"título: portador e recebimento em branco", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("  "), QStringLiteral(" ")); }, QStringLiteral("gravado")},
        {"caixa: conta automática em minúsculas", {}, caixa([](core::LancamentoCaixa& l) { l.despesaEscolhida = QStringLiteral("au"); }),
         inexistente("au", "Plano de contas", "Plano de contas")},
        {"título: códigos do cadastro", {},
         [](Self& t) { t.titulo(QStringLiteral("00001"), QStringLiteral("01"), QStringLiteral("01")); }, QStringLiteral("gravado")},
        {"título acrescentado: cliente inexistente", {},
         [](Self& t) {
             // The other way to add a título, with its own column list. Tipo and Portador are
             // absent and so name no code, which leaves the client as the only one that can be
             // refused.
             car::Acrescentar(t.d, {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Valor")},
                              {QStringLiteral("00009"), QStringLiteral("99999"), 100.0});
         },
         inexistente("99999", "Cliente", "Clientes")},
        {"estoque por inserção com chave: produto inexistente", {},
         [](Self& t) {
             // The generic insert is told only the table, the columns and the key column, so the
             // refusal must come from knowing that Produto in Estoque refers to the products
             // register. The next case differs only in the code and must write.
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
         [](Self& t) { arquivomorto::Arquivar(t.d, QDate(2021, 1, 1)); }, QStringLiteral("gravado"),
         [](Self& t) {
             // The quantity of 5 picks out the balance after archiving. What is checked is that it
             // still carries the product ZZ, which was never in the register, and not merely that
             // Arquivar finished.
             return t.valor(QStringLiteral("SELECT Produto FROM Estoque WHERE Quantidade = 5")).toString();
         },
         QStringLiteral("ZZ")},
        {"título antigo de cliente excluído: baixa total", tituloAntigo({}), baixa(100, 0), QStringLiteral("gravado"),
         titulosAntigos, QStringLiteral("00002 100.00 baixado")},
        {"título antigo de cliente excluído: baixa parcial", tituloAntigo({}), baixa(40, 0), QStringLiteral("gravado"),
         titulosAntigos, QStringLiteral("00002 100.00 baixado, 00002 40.00 baixado, 00002 60.00 aberto")},
        {"título antigo de cliente excluído: baixa com juros", tituloAntigo({}), baixa(105, 5), QStringLiteral("gravado"),
         titulosAntigos, QStringLiteral("00002 100.00 baixado, 00002 5.00 baixado")},
        {"parte de título antigo: portador seu inexistente", tituloAntigo({}),
         [](Self& t) {
             // The client 00002 is the old título's own code and passes, although the register
             // lacks it. The Portador 99 differs from the old título's 01, so it is looked up and
             // named in the refusal. Had the client been checked again, the message would name
             // Cliente.
             car::IncluirParte(t.d, t.chaveAntiga(),
                               {QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Portador"), QStringLiteral("Valor")},
                               {QStringLiteral("00007"), QStringLiteral("00002"), QStringLiteral("99"), 10.0});
         },
         inexistente("99", "Portador", "Operações")},
        {"título antigo de cliente excluído: juros de Atualizar", tituloAntigo({}), juros, QStringLiteral("gravado"),
         titulosAntigos, QStringLiteral("00002 100.00 aberto, 00002 5.00 aberto")},
        {"títulos antigos de cliente excluído: unificação", doisTitulosAntigos, unificar, QStringLiteral("gravado"),
         titulosAntigos, QStringLiteral("00002 100.00 baixado, 00002 50.00 baixado, 00002 150.00 aberto")},
        {"título antigo de cliente excluído: cheque devolvido", tituloAntigo(QDate(2020, 2, 10)), devolverCheque("01"),
         QStringLiteral("gravado"), titulosAntigos, QStringLiteral("00002 100.00 baixado, 00002 100.00 aberto")},
        {"título antigo: cheque devolvido a operação inexistente", tituloAntigo(QDate(2020, 2, 10)), devolverCheque("99"),
         inexistente("99", "Operação", "Operações")},
        {"título antigo de cliente excluído: parcelamento", tituloAntigo({}), parcelar("", ""), QStringLiteral("gravado"),
         titulosAntigos, QStringLiteral("00002 100.00 baixado, 00002 50.00 aberto, 00002 50.00 aberto")},
        {"título antigo: parcela com portador seu inexistente", tituloAntigo({}), parcelar("", "99"),
         inexistente("99", "Portador", "Operações")},
        {"título antigo: parcela com recebimento seu inexistente", tituloAntigo({}), parcelar("99", ""),
         inexistente("99", "Recebimento", "Recebimentos")},
        {"título antigo de cliente excluído: nosso número e remessa", tituloAntigo({}),
         [](Self& t) {
             // Both calls update the existing row without giving a client, so the missing register
             // row must not stop them. The effect is read from NossoNumero.
             car::GravarNossoNumero(t.d, t.chaveAntiga(), QStringLiteral("123"));
             car::MarcarEnviados(t.d, {t.chaveAntiga()}, QDate(2020, 1, 11));
         },
         QStringLiteral("gravado"),
         [](Self& t) {
             return t.valor(QStringLiteral("SELECT NossoNumero FROM CAReceber WHERE Chave = '00007'")).toString();
         },
         QStringLiteral("123")},
        {"título antigo de cliente excluído: lido", tituloAntigo({}),
         [](Self& t) {
             const std::optional<receivables::Titulo> lido = receivables::LerTitulo(t.d, t.chaveAntiga());
             // A read has no stored effect to compare, so a missing título or a changed client is
             // turned into an exception. That keeps the outcome from being "gravado" and fails the
             // case.
             if (!lido || lido->texto(QStringLiteral("Cliente")) != u"00002") throw db::Error(QStringLiteral("não lido"));
         },
         QStringLiteral("gravado")},
        {"título antigo de cliente excluído: arquivo morto depois da baixa", tituloAntigo(QDate(2020, 2, 10)),
         [](Self& t) { arquivomorto::Arquivar(t.d, QDate(2021, 1, 1)); }, QStringLiteral("gravado"), titulosAntigos,
         QString()},
    };
    for (const Caso& c : casos) {
        // Adds the case's name to the failures reported inside this pass of the loop, which
        // otherwise all point to the same few lines.
        SCOPED_TRACE(c.nome);
        // Each case starts with these three tables empty and the registers as SetUp left them.
        // Without this, chaveAntiga would return the smallest key of an earlier case's rows, and
        // titulosAntigos would list those rows too.
        for (const char* t : {"Caixa", "CAReceber", "Estoque"}) this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        if (c.preparar) c.preparar(*this);
        // Taken after the preparation, so the rows a case needs first belong to the state a
        // refused write must leave behind.
        const QString antes = this->retrato();
        const QString desfecho = desfechoEscrito([&] { c.escrever(*this); });
        EXPECT_EQ(desfecho, c.esperado);
        if (desfecho != u"gravado") {
            EXPECT_EQ(this->retrato(), antes);   // nothing of the refused work stays
        }
        // The effect is read only after a successful write. If the write was refused, the text
        // stays empty and a case expecting rows fails on the comparison as well as on the outcome.
        const QString efeito = c.efeito && desfecho == u"gravado" ? c.efeito(*this) : QString();
        if (c.efeito) {
            EXPECT_EQ(efeito, c.efeitoEsperado);
        }
        // Prints one line per case and back-end with fields parted by "|", in the order back-end,
        // case, outcome, effect. The last field is empty when the case has no effect to show.
        std::printf("CASO|%s|%s|%s|%s\n", banco, c.nome, qPrintable(desfecho), qPrintable(efeito));
    }
}

// A title's client changed to a code of no register row: refused, the title
// keeps its client.
TYPED_TEST(CodigosEscritos, TituloAlteradoParaClienteInexistente)
{
    // All three codes exist, so the título is stored and the refusal further down can only come
    // from the change.
    const qint64 chave2 = this->titulo(QStringLiteral("00001"), QStringLiteral("01"), QStringLiteral("01"));
    const QString desfecho = desfechoEscrito(
        [&] { car::AlterarTitulo(this->d, chave2, {QStringLiteral("Cliente")}, {QStringLiteral("99999")}); });
    EXPECT_EQ(desfecho, inexistente("99999", "Cliente", "Clientes"));
    // Read back by key, to show that the refused update left the stored client as it was.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cliente FROM CAReceber WHERE Chave2 = ?"), {chave2}).toString(),
              QStringLiteral("00001"));
    // The same writer with a column that holds no code must go through, so the refusal above
    // belongs to the client and not to changing a título as such.
    EXPECT_EQ(desfechoEscrito([&] { car::AlterarTitulo(this->d, chave2, {QStringLiteral("Historico")}, {QStringLiteral("x")}); }),
              QStringLiteral("gravado"));
}

// The set-up of a database gives the cash book its own account "AU", once,
// on a new database and on one that lost it.
TYPED_TEST(CodigosEscritos, AContaAutomaticaEstaNoPlanoDeContas)
{
    // Nothing in this fixture inserts "AU", so the single row found here comes from the set-up of
    // the database.
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Despesas WHERE Despesa = 'AU'")), 1);
    // Running the set-up again must neither fail on the existing row nor add a second one, so the
    // count stays at 1.
    core::CriarTabelas(this->d);
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM Despesas WHERE Despesa = 'AU'")), 1);
    this->exec(QStringLiteral("DELETE FROM Despesas WHERE Despesa = 'AU'"));
    core::CriarTabelas(this->d);
    // Reading the description shows that the row deleted just before was put back complete and not
    // only with its code.
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Descricao FROM Despesas WHERE Despesa = 'AU'")).toString(), QStringLiteral("AUTOM."));
}
