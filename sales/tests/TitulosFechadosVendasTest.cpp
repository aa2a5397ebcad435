// A título the bank holds, a settled one and a sold one keep their number,
// amount, dates and payer on every path of sales that changes títulos: the
// freight document's issue date and payer, its numbering for print, its
// cancellation (which names a cheque in hand as what holds it), the
// instalment grid (a change, a deletion) and the counter sale's change
// window. One table of cases, every path by every state of the título it
// meets, on every back-end; a refusal names the título and writes nothing,
// an open título still changes, and the commission is changed in any state.
#include "BancoVendas.h"
#include "core/Titulos.h"
#include "platform/db/Transaction.h"
#include "sales/AlteracaoVendaBalcao.h"
#include "sales/CounterSale.h"
#include "sales/FreightPosting.h"
#include "sales/Parcelas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace titulosfechadosvendas {

// Takes the amount with a decimal comma, as in "50,00". The parsed result is dereferenced
// unchecked, so the text has to be a valid amount.
Currency Rs(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }
// The day handed to the freight document and to the sale objects, fixed so that due dates come out
// the same whenever the tests run. The closed states below are dated the day before it.
const QDate kHoje(2026, 3, 10);

// The state put on the título a path meets.
struct Estado {
    // Printed with the case and also read by the table test, which recognises the cheque state by
    // a name starting with "cheque". Renaming that row changes what is expected of it.
    const char* nome;
    const char* sql;   // the columns set on that título ("" for an open one)
    // Whether the paths marked mudaOTitulo must refuse this título. It is stated by hand in the
    // table and not worked out from the columns, so the expectation stays independent of the code
    // under test.
    bool fechado;
};
// Each column that closes a título stands alone in one row, so a path that checks just one of them
// fails on the others. The cheque row carries the same Cobranca as the remittance row, yet counts
// as open: the cheque beside it makes the difference.
const Estado kEstados[] = {
    {"aberto", "", false},
    {"no banco (nosso número e cobrança)", "NossoNumero = '00012345', Cobranca = '2026-03-09'", true},
    {"nosso número (boleto impresso)", "NossoNumero = '00012345'", true},
    {"cobrança (remessa enviada)", "Cobranca = '2026-03-09'", true},
    {"cheque (cobrança com cheque)", "Cobranca = '2026-03-09', Cheque = '000777'", false},
    {"baixado", "Recebimento = '2026-03-09'", true},
    {"vendido", "DataVendaCredito = '2026-03-09'", true},
};

// A new path needs a row in kCaminhos and a case in rodar(). If it works on a counter sale it must
// also join the `balcao` test there, or it would be given a freight document instead.
enum class Caminho {
    EmissaoConhecimento,
    PagadorConhecimento,
    NumerarConhecimento,
    CancelarConhecimento,
    GradeValor,
    GradeVencimento,
    GradeNumero,
    GradeComissao,
    GradeExcluir,
    BalcaoRecebivel,
    BalcaoCliente,
    BalcaoFechar,
};
struct DefCaminho {
    Caminho c;
    const char* nome;
    bool mudaOTitulo;   // refused on a closed título (false: allowed in every state)
    bool chequeSegura = false;   // refused on a cheque in hand too
};
// Numbering is false here because it succeeds in every state: a closed título merely keeps its old
// number. Closing the counter sale is false because that path just asks whether the sale may
// close. Cancelling alone sets the fourth value, so it is the one path where a cheque in hand must
// stop the change.
const DefCaminho kCaminhos[] = {
    {Caminho::EmissaoConhecimento, "conhecimento: data de emissão", true},
    {Caminho::PagadorConhecimento, "conhecimento: pagador", true},
    {Caminho::NumerarConhecimento, "conhecimento: numerar para impressão", false},
    {Caminho::CancelarConhecimento, "conhecimento: cancelar", true, true},
    {Caminho::GradeValor, "grade de parcelas: valor", true},
    {Caminho::GradeVencimento, "grade de parcelas: vencimento", true},
    {Caminho::GradeNumero, "grade de parcelas: número", true},
    {Caminho::GradeComissao, "grade de parcelas: comissão", false},
    {Caminho::GradeExcluir, "grade de parcelas: excluir", true},
    {Caminho::BalcaoRecebivel, "venda balcão: recebível", true},
    {Caminho::BalcaoCliente, "venda balcão: cliente", true},
    {Caminho::BalcaoFechar, "venda balcão: fechar", false},
};

// Each typed test runs once per back-end in Bancos. The base depends on B, so its members are
// reached through `this->` or they would not be found.
template <class B>
class TitulosFechadosVendas : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        // A skip or a fatal failure in the base's SetUp ends that function, not this one. Without
        // this return the inserts below would run against a database that was not set up.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        // CTE holds the last number used: with 122 here, the numbering tests expect document
        // 000123.
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"NF", 41}, {"Selo", "000000007"},
                            {"CTE", 122}, {"NFScan", 40}});
        // 00007 is the payer in every case at the start; 00008 exists so that the payer and
        // customer paths have someone to change to.
        for (const char* c : {"00007", "00008"})
            ins("Cad_Clientes", {{"Cliente", c}, {"Nome", QStringLiteral("CLIENTE %1").arg(QLatin1String(c))}, {"UF", "SP"},
                                 {"Prazo", "02"}, {"Portador", "03"}, {"Tipo", "F"}, {"CCorrente", "F"}});
        // Two terms, 0 and 30 days, so a freight document paid this way gets two instalments: one
        // to put in a state and one left open beside it.
        ins("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "BOLETO 0/30"}, {"Prazo01", 0.0}, {"Prazo02", 30.0}});
        // The price behind the 50,00 used later: two units make 100,00, which two slips split into
        // 50,00 each.
        ins("Cad_Produtos", {{"Produto", "P2"}, {"Descricao", "MOTOR"}, {"Preco_Tabela", 50.0}, {"Servico", "F"}});
        ins("Cad_Vendedor", {{"Vendedor", "00012"}, {"Nome", "JOAO BALCAO"}, {"Comissao", 5.0}});
    }

    // Called at the start of each case, because a test loops over many cases within a single
    // SetUp. It empties the movement tables and leaves the registers that SetUp filled.
    void limpar()
    {
        for (const char* t : {"Estoque", "CAReceber", "Vendas", "Caixa", "Faturamento", "PDV", "NFVenda"})
            this->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Numbering moves this counter on, so without the reset the second case would no longer
        // get 000123.
        this->exec(QStringLiteral("UPDATE Cad_Empresa SET CTE = 122"));
    }
    // The rows as one text, so that "writes nothing" can be checked as two equal strings. The
    // state columns, such as NossoNumero and Cheque, are left out, and so is the receivable's
    // Tipo: a change of payment method has to show through the other columns it alters.
    QString foto()
    {
        // Ordering by key keeps the text the same while the rows are the same. Chave2 is among the
        // columns, so an instalment deleted and built again under a new key counts as a change
        // even with equal contents.
        return RetratoDasLinhas(this->d, {"SELECT Chave2, Chave, Documento, Cliente, Emissao, Vencimento, Valor, Valor2, "
                                          "VLOriginal, ComissVendedor, Cancelado FROM CAReceber ORDER BY Chave2",
                                          "SELECT Chave, Documento, Cliente, Cancelado FROM Vendas ORDER BY Chave",
                                          "SELECT Chave2, Cliente, Data, Cancelado FROM Estoque ORDER BY Chave2"})
            .join(u'\n');
    }

    // A freight document 00001 not yet numbered, with two instalments;
    // returns the first.
    qint64 conhecimento()
    {
        // The issue date goes through toDb because the back-ends may store a date and time
        // differently. The sender pays the freight, so 00007 is the payer of the instalments.
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                  "UF, Emissao, ICMS, SecCat, ValorNF, ER, Impresso, Devolucao) VALUES ('00001', '00001', "
                                  "'00007', '00007', 'Remetente', '02', 'F', ?, 12, 500, 0, 'T', 'F', 'F')"),
                   {db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(kHoje, QTime(0, 0)))});
        // The insert alone makes no títulos; this posting creates the instalments that the next
        // line looks up.
        sales::GravarLancamento(this->d, QStringLiteral("00001"));
        // The lowest Chave2 is the first instalment, 00001P1/2. With no instalment MIN gives null,
        // which becomes 0, and rodar() reports that as "sem título".
        return this->valor(QStringLiteral("SELECT MIN(Chave2) FROM CAReceber WHERE Chave = '00001'")).toLongLong();
    }
    // A closed counter sale of 2 × 50,00 paid by two slips; its key, and
    // its first receivable in `alvo`.
    QString vendaBalcao(qint64& alvo)
    {
        sales::CounterSale v(this->d, {});
        v.Responsavel = QStringLiteral("MARIA");
        v.Hoje = kHoje;
        v.Vendedor = {QStringLiteral("00012"), QStringLiteral("JOAO BALCAO"), 5};
        v.Cliente = {QStringLiteral("00007"), QStringLiteral("CLIENTE 00007"), QString()};
        QString m;
        // EXPECT and not ASSERT here and below: ASSERT returns without a value, which a function
        // returning QString cannot do.
        EXPECT_TRUE(v.LancarLinha(QStringLiteral("P2"), 2, false, false, &m)) << m.toStdString();
        sales::CounterSale::Recebimento r;
        r.faturador = {QStringLiteral("02"), QStringLiteral("BOLETO 0/30"), 0};
        // The whole total is received at once, 100,00 in two instalments of 50,00. The first falls
        // due 30 days after kHoje, on 9 April 2026.
        r.valor = v.TotalCupom;
        r.primeiroVencimento = kHoje.addDays(30);
        r.parcelas = 2;
        const QList<qint64> ids = v.LancarRecebimento(r, &m);
        EXPECT_EQ(ids.size(), 2) << m.toStdString();
        // value(0) gives 0 on an empty list instead of reading past its end, and the callers test
        // `alvo` for 0.
        alvo = ids.value(0);
        return v.Encerrar({}).chave;
    }

    // Runs one path on a título put in one state and returns what happened as text: a word for
    // success, "abortado" when the grid's Post or Delete returns false, "recusado: " when a result
    // carries messages, "erro: " when an exception does. `antes` and `depois` receive the rows on
    // either side of the path. Nothing is asserted on the outcome here; that is left to the test.
    QString rodar(Caminho caminho, const Estado& estado, QString& antes, QString& depois)
    {
        limpar();
        qint64 alvo = 0;
        QString venda;
        const bool balcao = caminho == Caminho::BalcaoRecebivel || caminho == Caminho::BalcaoCliente
                            || caminho == Caminho::BalcaoFechar;
        if (balcao) venda = vendaBalcao(alvo);
        else alvo = conhecimento();
        if (!alvo) return QStringLiteral("sem título");
        // An empty text means the open state, where an UPDATE with nothing after SET would be
        // invalid SQL.
        if (*estado.sql)
            this->exec(QStringLiteral("UPDATE CAReceber SET %1 WHERE Chave2 = %2").arg(QLatin1String(estado.sql)).arg(alvo));
        // Taken after the state is set, so that setting it does not count as a change made by the
        // path.
        antes = foto();
        QString r;
        // Declared outside the try so that it outlives an exception thrown by Post: the edit left
        // pending can then be cancelled before the second snapshot.
        std::unique_ptr<car::TabelaTitulos> grade;
        // Edits the título the way the instalment grid does: filter on the document, locate the
        // row, edit, post. The caller supplies just the field to change, so the grid paths differ
        // in nothing else.
        const auto naGrade = [&](const std::function<void(car::TabelaTitulos&)>& mudar) {
            grade = std::make_unique<car::TabelaTitulos>(this->d);
            grade->SetFilter({{QStringLiteral("Chave"), db::Op::Eq, QStringLiteral("00001")}});
            grade->Open();
            if (!grade->Locate(QStringLiteral("Chave2"), alvo)) return QStringLiteral("não achou");
            grade->Edit();
            mudar(*grade);
            return grade->Post() ? QStringLiteral("gravado") : QStringLiteral("abortado");
        };
        try {
            switch (caminho) {
            case Caminho::EmissaoConhecimento:
                // One day later than the document's own date, so an accepted change shows in the
                // snapshot.
                sales::AlterarEmissaoMovimento(this->d, QStringLiteral("00001"), kHoje.addDays(1));
                r = QStringLiteral("gravado");
                break;
            case Caminho::PagadorConhecimento:
                sales::AlterarDestinatarioMovimento(this->d, QStringLiteral("00001"), QStringLiteral("00008"),
                                                    QStringLiteral("00008"));
                r = QStringLiteral("gravado");
                break;
            case Caminho::NumerarConhecimento:
                // The number is part of the result so that the printed table shows it. Even with
                // the first instalment closed the rows change, since the second one is open and is
                // renamed.
                r = QStringLiteral("numerado ") + sales::NumerarConhecimento(this->d, QStringLiteral("00001")).documento;
                break;
            case Caminho::CancelarConhecimento:
                sales::Cancelamento(this->d, QStringLiteral("00001"), QStringLiteral("Avaria"));
                r = QStringLiteral("cancelado");
                break;
            case Caminho::GradeValor:
                r = naGrade([](car::TabelaTitulos& t) { t.FieldByName(QStringLiteral("Valor")).SetAsCurrency(Rs("1,00")); });
                break;
            case Caminho::GradeVencimento:
                r = naGrade([](car::TabelaTitulos& t) { t.FieldByName(QStringLiteral("Vencimento")).SetAsDate(QDate(2026, 9, 9)); });
                break;
            case Caminho::GradeNumero:
                r = naGrade([](car::TabelaTitulos& t) { t.FieldByName(QStringLiteral("Documento")).SetAsString(QStringLiteral("X1")); });
                break;
            case Caminho::GradeComissao:
                r = naGrade([](car::TabelaTitulos& t) { t.FieldByName(QStringLiteral("ComissVendedor")).SetAsFloat(7.5); });
                break;
            // Works on a table of its own and not through naGrade, which would put the row in edit
            // and post it; a deletion starts from the row as located.
            case Caminho::GradeExcluir: {
                car::TabelaTitulos t(this->d);
                t.SetFilter({{QStringLiteral("Chave"), db::Op::Eq, QStringLiteral("00001")}});
                t.Open();
                if (!t.Locate(QStringLiteral("Chave2"), alvo)) return QStringLiteral("não achou");
                r = t.Delete() ? QStringLiteral("excluído") : QStringLiteral("abortado");
                break;
            }
            case Caminho::BalcaoRecebivel:
            case Caminho::BalcaoCliente:
            case Caminho::BalcaoFechar: {
                sales::AlteracaoVendaBalcao a(this->d);
                a.Responsavel = QStringLiteral("MARIA");
                a.Hoje = kHoje;
                // The sale is opened after the state was set, so the window object meets the
                // título already at the bank, settled or sold.
                if (!a.Abrir(venda)) return QStringLiteral("não abriu");
                sales::AlteracaoVendaBalcao::Resultado x;
                if (caminho == Caminho::BalcaoRecebivel) {
                    sales::AlteracaoVendaBalcao::Recebivel rec;
                    rec.id = alvo;
                    // The sole difference from what was sold: 45 days in place of 30, so 24 April
                    // instead of 9 April. Type, document and value are given as they stand, and a
                    // refusal can therefore come from the due date alone.
                    rec.vencimento = kHoje.addDays(45);
                    rec.tipo = QStringLiteral("02");
                    rec.documento = this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {alvo}).toString();
                    rec.valor2 = Rs("50,00");
                    x = a.GravarRecebivel(rec);
                } else if (caminho == Caminho::BalcaoCliente) {
                    // The line is given back as it was sold, with the customer as its one change.
                    // The quantity is -2 because stock exits are stored negative.
                    sales::AlteracaoVendaBalcao::Linha l;
                    l.id = this->valor(QStringLiteral("SELECT MIN(Chave2) FROM Estoque WHERE Chave1 = ?"), {venda}).toLongLong();
                    l.produto = QStringLiteral("P2");
                    l.quantidade = -2;
                    l.preco = Rs("50,00");
                    l.cliente = QStringLiteral("00008");
                    l.vendedor = QStringLiteral("00012");
                    l.comissao = 5;
                    x = a.GravarLinha(l);
                } else {
                    // PodeFechar answers with an empty text when the sale may close and with the
                    // reason when it may not. It is turned into a Resultado so that all three
                    // counter paths are reported alike.
                    const QString m = a.PodeFechar();
                    x.gravado = m.isEmpty();
                    if (!m.isEmpty()) x.mensagens << m;
                }
                r = x.gravado ? QStringLiteral("gravado") : QStringLiteral("recusado: ") + x.mensagens.join(u' ');
                break;
            }
            }
        } catch (const ErroComMensagem& e) {
            r = QStringLiteral("erro: ") + e.mensagem();
        }
        // A refused or failed Post leaves the grid in edit. Cancelling drops the pending values,
        // so the snapshot that follows holds just what reached the database.
        if (grade && grade->state() != db::State::Browse) grade->Cancel();
        depois = foto();
        return r;
    }
};

TYPED_TEST_SUITE(TitulosFechadosVendas, Bancos);

TYPED_TEST(TitulosFechadosVendas, EveryPathByEveryStateOfTheTitle)
{
    // Twelve paths by seven states make 84 cases on each back-end. EXPECT is used throughout, so
    // one failing case does not hide the ones after it.
    for (const DefCaminho& caminho : kCaminhos)
        for (const Estado& estado : kEstados) {
            QString antes, depois;
            const QString r = this->rodar(caminho.c, estado, antes, depois);
            const QString caso = QStringLiteral("%1 × %2").arg(QString::fromUtf8(caminho.nome), QString::fromUtf8(estado.nome));
            // The table the change is compared on, run before and after it.
            std::printf("CASO|%s|%s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", qPrintable(caso),
                        qPrintable(r));
            // The cheque row has `fechado` false, so this branch has to come first: otherwise
            // cancelling with a cheque in hand would be expected to succeed.
            const bool cheque = QByteArray(estado.nome).startsWith("cheque");
            if (cheque && caminho.chequeSegura) {
                // What holds the instalment is named: the cheque, not the bank.
                EXPECT_EQ(depois, antes) << qPrintable(caso) << ": " << qPrintable(r);
                // Compared whole, so the title number and the cheque number both count: 00001P1/2
                // is instalment 1 of 2 of document 00001, and 000777 comes from the cheque row of
                // kEstados.
                EXPECT_EQ(r, QStringLiteral("erro: Impossível cancelar, o título 00001P1/2 tem o cheque 000777 em mãos."));
            } else if (estado.fechado && caminho.mudaOTitulo) {
                EXPECT_EQ(depois, antes) << qPrintable(caso) << ": " << qPrintable(r);
                // Some paths refuse by throwing and others through a result with messages, so
                // either prefix is accepted. The equality above is what proves that nothing was
                // written.
                EXPECT_TRUE(r.startsWith(QStringLiteral("erro: Impossível")) || r.startsWith(QStringLiteral("recusado: Impossível")))
                    << qPrintable(caso) << ": " << qPrintable(r);
            } else {
                // "abortado" is not looked for here, but it does not pass unnoticed: a grid change
                // that was not stored leaves the two snapshots equal and fails the check below.
                EXPECT_FALSE(r.startsWith(QStringLiteral("erro")) || r.startsWith(QStringLiteral("recusado")))
                    << qPrintable(caso) << ": " << qPrintable(r);
                if (caminho.c != Caminho::BalcaoFechar) {
                    // Guards against a path that reports success and stores nothing. Closing the
                    // sale is exempt because it just asks a question and writes no row.
                    EXPECT_NE(depois, antes) << qPrintable(caso) << ": " << qPrintable(r);
                }
            }
        }
}

// Numbering for print renames the instalments after the document's number;
// a closed título (at the bank, settled, sold: EstadoDoTitulo) keeps the
// number it was sent, paid or sold under. A cheque in hand does not close
// its título: it is renamed with the others.
TYPED_TEST(TitulosFechadosVendas, NumberingKeepsTheNumberOfAClosedTitle)
{
    for (const Estado& estado : kEstados) {
        SCOPED_TRACE(estado.nome);
        this->limpar();
        const qint64 alvo = this->conhecimento();
        if (*estado.sql)
            this->exec(QStringLiteral("UPDATE CAReceber SET %1 WHERE Chave2 = %2").arg(QLatin1String(estado.sql)).arg(alvo));
        const QString antigo = this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {alvo}).toString();
        // 122 + 1, padded to six digits. limpar() puts the counter back for each state, so the
        // number is the same in all seven.
        EXPECT_EQ(sales::NumerarConhecimento(this->d, QStringLiteral("00001")).documento, u"000123");
        // An open instalment is built again by the posting that follows.
        const QVariant novo = this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {alvo});
        std::printf("NUMERACAO|%s|%s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", estado.nome,
                    novo.isValid() ? qPrintable(novo.toString()) : "refeito");
        // A closed título must still be there under its old key and number. An open one may have
        // been deleted and built again under another key; the lookup then finds no row, `novo` is
        // invalid, and the count below covers the replacement.
        if (estado.fechado) {
            EXPECT_EQ(novo.toString(), antigo);
        } else if (novo.isValid()) {
            EXPECT_EQ(novo.toString(), sales::RenomearTitulo(antigo, QStringLiteral("000123")));
        }
        // Leaves out the título under test, which may rightly keep its old number. All other
        // instalments must begin with the new one, including a rebuilt one, since its key is no
        // longer `alvo`.
        EXPECT_EQ(this->valor(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = '00001' AND Chave2 <> ? "
                                             "AND Documento NOT LIKE '000123%'"),
                              {alvo})
                      .toInt(),
                  0);
    }
}

// The counter sale's change window stores a receivable as the clerk left it:
// saved again untouched it writes nothing (a closed título takes it, its
// original value kept), a new amount or due date is stored on an open
// título and refused, nothing written, on a closed one.
TYPED_TEST(TitulosFechadosVendas, CounterSaleReceivableSavedAgainUntouched)
{
    enum class Mudanca { Nenhuma, Valor, Vencimento, Forma };
    const std::pair<Mudanca, const char*> mudancas[] = {{Mudanca::Nenhuma, "gravado de novo sem mudar"},
                                                        {Mudanca::Valor, "valor"},
                                                        {Mudanca::Vencimento, "vencimento"},
                                                        {Mudanca::Forma, "só a forma de recebimento"}};
    // A payment method of its own with a rate, used by the "Forma" change. It goes in once, before
    // the loops, because limpar() does not empty the registers.
    this->inserir(QStringLiteral("Cad_Faturadores"),
                  {{"Faturador", "05"}, {"Descricao", "CARTAO"}, {"Prazo01", 30.0}, {"Taxa01", 2.0}});
    for (const auto& [mudanca, nomeMudanca] : mudancas)
        for (const Estado& estado : kEstados) {
            const QString caso = QStringLiteral("%1 × %2").arg(QString::fromUtf8(nomeMudanca), QString::fromUtf8(estado.nome));
            SCOPED_TRACE(qPrintable(caso));
            this->limpar();
            qint64 alvo = 0;
            const QString venda = this->vendaBalcao(alvo);
            ASSERT_TRUE(alvo);
            if (*estado.sql)
                this->exec(QStringLiteral("UPDATE CAReceber SET %1 WHERE Chave2 = %2").arg(QLatin1String(estado.sql)).arg(alvo));
            // Taken with the state already set and before the sale is opened, so opening the sale
            // must not write anything either.
            const QString antes = this->foto();
            sales::AlteracaoVendaBalcao a(this->d);
            a.Responsavel = QStringLiteral("MARIA");
            a.Hoje = kHoje;
            ASSERT_TRUE(a.Abrir(venda));
            // The receivable as the window shows it.
            sales::AlteracaoVendaBalcao::Recebivel rec;
            rec.id = alvo;
            // Type, number and due date are read back from the row, so that with Mudanca::Nenhuma
            // the receivable handed in equals the stored one.
            rec.tipo = this->valor(QStringLiteral("SELECT Tipo FROM CAReceber WHERE Chave2 = ?"), {alvo}).toString();
            rec.documento = this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {alvo}).toString();
            // The raw column value depends on the back-end; fromDb turns it into a date. A due
            // date that came back altered would look like a change made by the clerk.
            rec.vencimento = db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                                             this->valor(QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Chave2 = ?"), {alvo}))
                                 .toDate();
            // Half of the 100,00 sale, as vendaBalcao() split it. At most one of the lines below
            // then alters the receivable, so each case tests a single change.
            rec.valor2 = Rs("50,00");
            if (mudanca == Mudanca::Valor) rec.valor2 = Rs("40,00");
            if (mudanca == Mudanca::Vencimento) rec.vencimento = rec.vencimento.addDays(15);
            if (mudanca == Mudanca::Forma) rec.tipo = QStringLiteral("05");
            QString r;
            try {
                const sales::AlteracaoVendaBalcao::Resultado x = a.GravarRecebivel(rec);
                r = x.gravado ? QStringLiteral("gravado") : QStringLiteral("recusado: ") + x.mensagens.join(u' ');
            } catch (const ErroComMensagem& e) {
                r = QStringLiteral("erro: ") + e.mensagem();
            }
            const QString depois = this->foto();
            std::printf("RECEBIVEL|%s|%s|%s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird",
                        qPrintable(caso), qPrintable(r), depois == antes ? "nada escrito" : "escrito");
            // Checked before the state, because saving without a change must succeed on closed
            // títulos as well as on open ones.
            if (mudanca == Mudanca::Nenhuma) {
                EXPECT_EQ(r, u"gravado");
                EXPECT_EQ(depois, antes);
            } else if (estado.fechado) {
                // Stricter than the table test: a closed título has to be refused by an exception
                // whose message starts with "Impossível alterar". The cheque state is not closed
                // and falls to the branch below, where the change is stored.
                EXPECT_TRUE(r.startsWith(QStringLiteral("erro: Impossível alterar"))) << qPrintable(r);
                EXPECT_EQ(depois, antes);
            } else {
                EXPECT_EQ(r, u"gravado");
                EXPECT_NE(depois, antes);
            }
        }
}

// Two workstations on one counter sale: the second changes a receivable
// (its due date, its payment method, its value) after the first opened the
// sale; the first then saves that receivable as it read it. The first is
// told the sale changed and writes nothing: the second's change stays.
TYPED_TEST(TitulosFechadosVendas, CounterSaleReceivableChangedByAnotherStation)
{
    // A second connection to the same database. The two sale objects must not share one, or the
    // test would not show what happens between two stations.
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    this->inserir(QStringLiteral("Cad_Faturadores"),
                  {{"Faturador", "05"}, {"Descricao", "CARTAO"}, {"Prazo01", 30.0}, {"Taxa01", 2.0}});
    enum class Mudanca { Vencimento, Forma, Valor };
    const std::pair<Mudanca, const char*> mudancas[] = {
        {Mudanca::Vencimento, "vencimento"}, {Mudanca::Forma, "forma de recebimento"}, {Mudanca::Valor, "valor"}};
    for (const auto& [mudanca, nome] : mudancas) {
        SCOPED_TRACE(nome);
        this->limpar();
        qint64 alvo = 0;
        const QString venda = this->vendaBalcao(alvo);
        ASSERT_TRUE(alvo);
        // Reads the receivable through the first connection. It is called once, before the second
        // station writes, so the copy is what the first clerk has on screen.
        const auto lido = [&] {
            sales::AlteracaoVendaBalcao::Recebivel rec;
            rec.id = alvo;
            rec.tipo = this->valor(QStringLiteral("SELECT Tipo FROM CAReceber WHERE Chave2 = ?"), {alvo}).toString();
            rec.documento = this->valor(QStringLiteral("SELECT Documento FROM CAReceber WHERE Chave2 = ?"), {alvo}).toString();
            rec.vencimento = db::sql::fromDb(this->d.backend(), db::FieldType::Date,
                                             this->valor(QStringLiteral("SELECT Vencimento FROM CAReceber WHERE Chave2 = ?"), {alvo}))
                                 .toDate();
            rec.valor2 = Rs("50,00");
            return rec;
        };
        sales::AlteracaoVendaBalcao a(this->d);
        a.Responsavel = QStringLiteral("MARIA");
        a.Hoje = kHoje;
        // The order of steps is the test: the first station opens the sale and reads, the second
        // opens and saves, and then the first saves. Opened after the other's save, the first
        // would already hold the new values and there would be no conflict.
        ASSERT_TRUE(a.Abrir(venda));
        const sales::AlteracaoVendaBalcao::Recebivel comoLido = lido();

        sales::AlteracaoVendaBalcao b(*outraEstacao);
        b.Responsavel = QStringLiteral("JOSE");
        b.Hoje = kHoje;
        ASSERT_TRUE(b.Abrir(venda));
        sales::AlteracaoVendaBalcao::Recebivel outro = comoLido;
        if (mudanca == Mudanca::Vencimento) outro.vencimento = outro.vencimento.addDays(15);
        if (mudanca == Mudanca::Forma) outro.tipo = QStringLiteral("05");
        if (mudanca == Mudanca::Valor) outro.valor2 = Rs("40,00");
        // Has to succeed, for without a stored change the first station's save would meet nothing
        // to conflict with. The snapshot after it is what must survive.
        ASSERT_TRUE(b.GravarRecebivel(outro).gravado);
        const QString daOutra = this->foto();

        QString r;
        try {
            // Saves the values as first read, with no edit. Comparing them with the copy from
            // opening would find no change, so the conflict shows just when the row as it now
            // stands is taken into account.
            const sales::AlteracaoVendaBalcao::Resultado x = a.GravarRecebivel(comoLido);
            r = x.gravado ? QStringLiteral("gravado") : QStringLiteral("recusado: ") + x.mensagens.join(u' ');
        } catch (const db::Stale& e) {
            // Stale has its own text so that a refusal for some other reason cannot pass for the
            // conflict expected below.
            r = QStringLiteral("alterado por outro usuário");
        } catch (const ErroComMensagem& e) {
            r = QStringLiteral("erro: ") + e.mensagem();
        }
        std::printf("DUAS_ESTACOES|%s|%s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", nome,
                    qPrintable(r));
        EXPECT_EQ(r, u"alterado por outro usuário");
        // Being told is not enough: the rows must still be those the other station left, with
        // neither its change undone nor part of the first one's save stored.
        EXPECT_EQ(this->foto(), daOutra);
    }
}

}
