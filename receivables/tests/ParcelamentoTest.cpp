// Splitting a title into instalments, unifying titles of one client and the
// undo of both, on every back-end: the closing rule of a plan, the fields of
// an instalment, the group numbers, the refusals, and failures undoing all.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/Parcelamento.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "receivables/testsupport/FotoTabelas.h"
#include "sales/TabelasVendas.h"

using namespace receivables;

namespace {

// Used as the day of the operation, so settlement and issue dates can be compared with a known
// value.
const QDate kHojeParc(2026, 6, 17);
// Expects a valid amount with a decimal comma, such as 33,33: the parsed result is used without a
// check.
Currency rs(const char* v) { return *Currency::parse(QString::fromLatin1(v)); }

// Fills in the amounts alone. What a test does not set afterwards stays at its default, which lets
// it check what an instalment takes over from its source.
QList<Parcela> parcelas(const QList<const char*>& valores)
{
    QList<Parcela> r;
    for (const char* v : valores) {
        Parcela p;
        p.valor = rs(v);
        r << p;
    }
    return r;
}

}

TEST(RegrasParcelamento, ClosingAndFurtherRow)
{
    // confere says whether the instalments close the title, outra whether a further row is
    // offered. The two have different limits: a difference of 0.009 still closes, while a row is
    // offered once more than about half a cent is open. Both can therefore be true, as with
    // 99,994. An exceeded title has a negative balance and gets no further row: 60 + 50 leaves
    // -10.
    struct Caso {
        const char* titulo;
        QList<const char*> valores;
        bool confere, outra;
    } casos[] = {
        {"100,00", {"33,33", "33,33", "33,33"}, false, true},
        {"100,00", {"33,33", "33,33", "33,34"}, true, false},
        {"100,00", {"99,996"}, true, false},       // balance 0.004: no further row
        {"100,00", {"99,994"}, true, true},        // balance 0.006: one more
        {"100,00", {"60,00", "50,00"}, false, false},   // over-split
        {"100,00", {"99,991"}, true, true},        // 0.009 still matches
        {"100,00", {"100,0091"}, false, false},
    };
    for (const Caso& c : casos) {
        const QList<Parcela> p = parcelas(c.valores);
        EXPECT_EQ(ParcelamentoConfere(rs(c.titulo), p), c.confere) << c.valores.last();
        EXPECT_EQ(OferecerOutraParcela(SaldoParcelamento(rs(c.titulo), p)), c.outra) << c.valores.last();
    }
    // Dots, slash and dash are dropped, which leaves the 14 digits.
    EXPECT_EQ(DigitosCGCCheque(QStringLiteral("12.345.678/0001-90")), QStringLiteral("12345678000190"));
}

// Fixture for titles in CAReceber. The helper titulo writes one and returns its Chave2, the key by
// which the operations and the other helpers address it.
template <class B>
class Parcelamento : public coreteste::BancoAplicacao<B> {
protected:
    Parcelamento()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas})
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("CAIXA1"));
        // Tests count the rows of the whole table, so it must start empty.
        this->exec("DELETE FROM CAReceber");
        // The payment methods an instalment is typed with.
        for (const char* f : {"01", "03"})
            this->inserir(QStringLiteral("Cad_Faturadores"), {{"Faturador", f}, {"Descricao", f}});
        // The clients the titles are written for.
        for (const char* c : {"C1", "C2"})
            this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", c}, {"Nome", c}});
    }

    // The defaults describe an ordinary open title of client C1; tests override the origin or the
    // creator where an operation treats them differently.
    qint64 titulo(const char* valor, const QString& documento, const QString& cliente = QStringLiteral("C1"),
                  const QString& origemTitulo = QStringLiteral("0"), const QString& criadorTitulo = QStringLiteral("V"))
    {
        CamposTitulo c;
        // Chave is the same for all titles, so Chave2 alone tells them apart. Valor2 is twice
        // Valor, which makes its share in an instalment easy to check, and Historico and
        // Responsavel hold texts that show whether a field was copied or written anew.
        c.definir(QStringLiteral("Chave"), QStringLiteral("00007"))
            .definir(QStringLiteral("Documento"), documento)
            .definir(QStringLiteral("Cliente"), cliente)
            .definir(QStringLiteral("Emissao"), QDate(2026, 5, 2))
            .definir(QStringLiteral("Vencimento"), QDate(2026, 6, 2))
            .definir(QStringLiteral("Valor"), rs(valor))
            .definir(QStringLiteral("Valor2"), rs(valor) * int64_t(2))
            .definir(QStringLiteral("Origem"), origemTitulo)
            .definir(QStringLiteral("Criador"), criadorTitulo)
            .definir(QStringLiteral("Historico"), QStringLiteral("HIST ORIGINAL"))
            .definir(QStringLiteral("PP"), QStringLiteral("F"))
            .definir(QStringLiteral("Tipo"), QStringLiteral("01"))
            .definir(QStringLiteral("Responsavel"), QStringLiteral("EMISSOR"));
        return InserirTitulo(this->d, c);
    }
    // The title must exist, as the result is dereferenced without a check.
    Titulo ler(qint64 chave2) { return *LerTitulo(this->d, chave2); }
    // Takes just the condition, unlike the base fixture's method of the same name, which it hides
    // and which expects a whole statement. The condition 1 = 1 counts the whole table.
    int contar(const QString& condicao)
    {
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE ") + condicao);
        q->next();
        return q->value(0).toInt();
    }
};

TYPED_TEST_SUITE(Parcelamento, bancoteste::Todos);

TYPED_TEST(Parcelamento, SplitWritesInstalmentsAndSettlesTheSourceThenUndo)
{
    const qint64 t = this->titulo("100,00", QStringLiteral("NF1"));
    // The last instalment takes the odd cent: 33.33 + 33.33 + 33.34 = 100.00.
    QList<Parcela> p = parcelas({"33,33", "33,33", "33,34"});
    // The rows differ on purpose: the first has a cheque and a due date before the day of the
    // operation, the second its own document, the third its own payment method. Fields left empty
    // are expected to come from the source.
    p[0].cheque = QStringLiteral("000123");
    p[0].cgcCheque = QStringLiteral("12.345.678/0001-90");
    p[0].vencimento = QDate(2026, 6, 1);
    p[1].vencimento = QDate(2026, 7, 1);
    p[1].documento = QStringLiteral("NF1/2");
    p[2].vencimento = QDate(2026, 8, 1);
    p[2].tipo = QStringLiteral("03");
    OpcoesParcelamento o;
    o.hoje = kHojeParc;
    const QList<qint64> novos = GravarParcelamento(this->d, t, p, o);
    ASSERT_EQ(novos.size(), 3);

    const Titulo fonte = this->ler(t);
    // The source is kept and settled instead of deleted, so that the undo can reopen it; the
    // instalments carry the debt from here on.
    EXPECT_EQ(fonte.texto(QStringLiteral("Origem")), origem::ParcialOrigem);
    // The group number of a split is the key of its source, and the source carries it as well.
    EXPECT_EQ(fonte.valor(QStringLiteral("Unificado")).toLongLong(), t);
    EXPECT_EQ(fonte.data(QStringLiteral("Recebimento")), kHojeParc);
    EXPECT_EQ(fonte.data(QStringLiteral("DataComissao")), kHojeParc);
    EXPECT_EQ(fonte.texto(QStringLiteral("AuditoriaBaixa")), QStringLiteral("CAIXA1"));

    // The keys come back in the order of the instalments, so a, b and c match p[0], p[1] and p[2].
    const Titulo a = this->ler(novos[0]), b = this->ler(novos[1]), c = this->ler(novos[2]);
    EXPECT_EQ(a.data(QStringLiteral("Cobranca")), kHojeParc);
    EXPECT_TRUE(b.valor(QStringLiteral("Cobranca")).isNull());
    // The number was typed with punctuation and is stored as digits.
    EXPECT_EQ(a.texto(QStringLiteral("CGCCheque")), QStringLiteral("12345678000190"));
    EXPECT_EQ(a.texto(QStringLiteral("Origem")), origem::Parcial);
    EXPECT_EQ(a.valor(QStringLiteral("Unificado")).toLongLong(), t);
    EXPECT_EQ(a.texto(QStringLiteral("Historico")), QStringLiteral("HIST ORIGINAL"));
    // The first row named no payment method and gets that of the source; the third keeps its own
    // 03.
    EXPECT_EQ(a.texto(QStringLiteral("Tipo")), QStringLiteral("01"));
    EXPECT_EQ(c.texto(QStringLiteral("Tipo")), QStringLiteral("03"));
    EXPECT_EQ(b.texto(QStringLiteral("Documento")), QStringLiteral("NF1/2"));
    // From the source's issue on 2 May to the due date on 1 July 2026 there are 60 days. The count
    // starts at the issue and not at the day of the split.
    EXPECT_EQ(b.valor(QStringLiteral("Dias")).toInt(), 60);
    // Valor2 is shared out in proportion: 200.00 x 33.34 / 100.00 = 66.68.
    EXPECT_EQ(c.dinheiro(QStringLiteral("Valor2")), rs("66,68"));
    // The person responsible is the signed-in user, not the EMISSOR of the source.
    EXPECT_EQ(c.texto(QStringLiteral("Responsavel")), QStringLiteral("CAIXA1"));
    EXPECT_TRUE(c.valor(QStringLiteral("Recebimento")).isNull());

    // One settled instalment refuses the undo and changes nothing.
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = Emissao WHERE Chave2 = %1").arg(novos[1]));
    EXPECT_EQ(DesfazerParcelamento(this->d, t), ResultadoDesfazer::TitulosBaixados);
    // The refusal must come before any row is deleted, so the three instalments are still there.
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'PN'")), 3);
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = NULL WHERE Chave2 = %1").arg(novos[1]));
    // The second reason for a refusal, tested alone: Recebimento is empty again, but an instalment
    // with a date in DataVendaCredito blocks the undo too.
    this->exec(QStringLiteral("UPDATE CAReceber SET DataVendaCredito = Emissao WHERE Chave2 = %1").arg(novos[2]));
    EXPECT_EQ(DesfazerParcelamento(this->d, t), ResultadoDesfazer::TitulosBaixados);
    this->exec(QStringLiteral("UPDATE CAReceber SET DataVendaCredito = NULL WHERE Chave2 = %1").arg(novos[2]));

    EXPECT_EQ(DesfazerParcelamento(this->d, t), ResultadoDesfazer::Desfeito);
    // The instalments are deleted and the source is the one row left.
    EXPECT_EQ(this->contar(QStringLiteral("1 = 1")), 1);
    const Titulo reaberto = this->ler(t);
    EXPECT_EQ(reaberto.texto(QStringLiteral("Origem")), origem::Documento);
    EXPECT_TRUE(reaberto.valor(QStringLiteral("Recebimento")).isNull());
    EXPECT_TRUE(reaberto.valor(QStringLiteral("Unificado")).isNull());
    EXPECT_EQ(reaberto.dinheiro(QStringLiteral("Valor")), rs("100,00"));
    // Group 0 stands for no group and is answered as such instead of matching rows.
    EXPECT_EQ(DesfazerParcelamento(this->d, 0), ResultadoDesfazer::SemGrupo);
}

TYPED_TEST(Parcelamento, FailureWhileCommittingLeavesTheSourceOpen)
{
    const qint64 t = this->titulo("100,00", QStringLiteral("NF1"));
    OpcoesParcelamento o;
    // The hook runs when the rows are written but not yet committed, so an error thrown there must
    // take back both the instalments and the settlement of the source.
    o.antesDeConfirmar = [] { throw db::Error(QStringLiteral("falha simulada")); };
    EXPECT_THROW(GravarParcelamento(this->d, t, parcelas({"50,00", "50,00"}), o), db::Error);
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'PN'")), 0);
    EXPECT_TRUE(this->ler(t).valor(QStringLiteral("Recebimento")).isNull());
    EXPECT_EQ(this->ler(t).texto(QStringLiteral("Origem")), origem::Documento);
}

TYPED_TEST(Parcelamento, UnificationOfThreeTitlesAndItsUndo)
{
    const qint64 a = this->titulo("100,00", QStringLiteral("NF1"));
    // The sources differ in origin, which does not prevent their unification.
    const qint64 b = this->titulo("50,00", QStringLiteral("NF2"), QStringLiteral("C1"), origem::Juros);
    const qint64 c = this->titulo("0,10", QStringLiteral("NF3"));
    OpcoesUnificacao o;
    o.hoje = kHojeParc;
    const ResultadoUnificacao r = UnificarTitulos(this->d, {a, b, c}, kHojeParc.addDays(10), o);
    // The group number is the key of the last title in the list, which is an old title and not the
    // new one.
    EXPECT_EQ(r.grupo, c);
    const Titulo un = this->ler(r.titulo);
    // 100.00 + 50.00 + 0.10 = 150.10, and Valor2 adds up in the same way to 300.20.
    EXPECT_EQ(un.dinheiro(QStringLiteral("Valor")), rs("150,10"));
    EXPECT_EQ(un.dinheiro(QStringLiteral("Valor2")), rs("300,20"));
    EXPECT_EQ(un.texto(QStringLiteral("Origem")), origem::Unificado);
    EXPECT_EQ(un.data(QStringLiteral("Vencimento")), kHojeParc.addDays(10));
    EXPECT_EQ(un.data(QStringLiteral("Emissao")), kHojeParc);
    // The document also comes from the last title of the list.
    EXPECT_EQ(un.texto(QStringLiteral("Documento")), QStringLiteral("NF3"));
    EXPECT_EQ(un.valor(QStringLiteral("Unificado")).toLongLong(), c);
    // The sources have a creator, but the unified title gets none without the options for MSSQL
    // and profile 244.
    EXPECT_TRUE(un.valor(QStringLiteral("Criador")).isNull());
    for (qint64 f : {a, b, c}) {
        const Titulo t = this->ler(f);
        EXPECT_EQ(t.texto(QStringLiteral("Origem")), origem::UnificadoOrigem);
        EXPECT_EQ(t.data(QStringLiteral("Recebimento")), kHojeParc);
        EXPECT_EQ(t.valor(QStringLiteral("Unificado")).toLongLong(), c);
    }

    // Once the unified title is settled, the debt of the sources has been paid, and reopening them
    // would claim it a second time.
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = Emissao WHERE Chave2 = %1").arg(r.titulo));
    EXPECT_EQ(DesfazerUnificacao(this->d, c), ResultadoDesfazer::TitulosBaixados);
    // The refused undo leaves the sources closed.
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'UA'")), 3);
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = NULL WHERE Chave2 = %1").arg(r.titulo));

    EXPECT_EQ(DesfazerUnificacao(this->d, c), ResultadoDesfazer::Desfeito);
    // The unified title is deleted; what remains are the three sources.
    EXPECT_EQ(this->contar(QStringLiteral("1 = 1")), 3);
    // The second title comes back with origin 0 as well, although it was written with
    // origem::Juros: the undo does not bring back that earlier origin.
    EXPECT_EQ(this->contar(QStringLiteral("Origem = '0' AND Recebimento IS NULL AND Unificado IS NULL")), 3);
}

TYPED_TEST(Parcelamento, TwoClientsAndFailuresWriteNothing)
{
    const qint64 a = this->titulo("10,00", QStringLiteral("NF1"));
    const qint64 b = this->titulo("20,00", QStringLiteral("NF2"), QStringLiteral("C2"));
    const qint64 c = this->titulo("30,00", QStringLiteral("NF3"), QStringLiteral("C2"));
    // The first title in the list sets the client, and the others are compared with it. With b in
    // front the same two titles are no longer foreign, although they belong to C2.
    EXPECT_EQ(TitulosDeOutroCliente(this->d, {a, b, c}), (QList<qint64>{b, c}));
    EXPECT_TRUE(TitulosDeOutroCliente(this->d, {b, c}).isEmpty());
    EXPECT_THROW(UnificarTitulos(this->d, {a, b}, kHojeParc), db::Error);

    OpcoesUnificacao o;
    o.antesDeConfirmar = [] { throw db::Error(QStringLiteral("falha simulada")); };
    // Both titles are of one client, so the client check lets them pass and the error comes from
    // the hook.
    EXPECT_THROW(UnificarTitulos(this->d, {b, c}, kHojeParc, o), db::Error);
    // Checked after both failures: the sources are open with their first origin, and the total
    // below shows that no unified title was left behind.
    EXPECT_EQ(this->contar(QStringLiteral("Recebimento IS NULL AND Origem = '0'")), 3);
    EXPECT_EQ(this->contar(QStringLiteral("1 = 1")), 3);
}

TYPED_TEST(Parcelamento, MssqlWithProfile244KeepsReturnedChequeSourcesAndReopensThem)
{
    const qint64 a = this->titulo("10,00", QStringLiteral("NF1"), QStringLiteral("C1"), origem::ChequeDevolvidoNovo);
    const qint64 b = this->titulo("20,00", QStringLiteral("NF2"), QStringLiteral("C1"), origem::Documento, criador::VendaBalcao);
    OpcoesUnificacao o;
    o.hoje = kHojeParc;
    // A plain option and not the back-end in use, so this rule is tested on every back-end of the
    // suite.
    o.mssql = true;
    o.perfil244 = true;
    const ResultadoUnificacao r = UnificarTitulos(this->d, {a, b}, kHojeParc, o);
    // With both options set, a returned cheque is closed without losing its origin, while the
    // other source is marked as usual.
    EXPECT_EQ(this->ler(a).texto(QStringLiteral("Origem")), origem::ChequeDevolvidoNovo);
    EXPECT_EQ(this->ler(b).texto(QStringLiteral("Origem")), origem::UnificadoOrigem);
    // Here the new title does get a creator, the one of the last source.
    EXPECT_EQ(this->ler(r.titulo).texto(QStringLiteral("Criador")), criador::VendaBalcao);

    // The undo receives no options, so it has to recognise the sources from what is stored. It
    // must reopen the cheque too, although its origin does not mark it as a unified source.
    EXPECT_EQ(DesfazerUnificacao(this->d, r.grupo), ResultadoDesfazer::Desfeito);
    const Titulo ra = this->ler(a), rb = this->ler(b);
    EXPECT_EQ(ra.texto(QStringLiteral("Origem")), origem::ChequeDevolvidoNovo);
    EXPECT_TRUE(ra.valor(QStringLiteral("Recebimento")).isNull());
    EXPECT_EQ(rb.texto(QStringLiteral("Origem")), origem::Documento);
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'UN'")), 0);
}

TYPED_TEST(Parcelamento, ReturnedChequeOfTheDrawer)
{
    const qint64 a = this->titulo("10,00", QStringLiteral("NF1"), QStringLiteral("C1"), origem::ChequeDevolvido);
    // The helper titulo writes no drawer's number, so it is added here, in the form with digits
    // alone.
    AtualizarTitulo(this->d, a, CamposTitulo().definir(QStringLiteral("CGCCheque"), QStringLiteral("12345678000190")));
    EXPECT_TRUE(SacadoComChequeDevolvido(this->d, QStringLiteral("12345678000190")));
    // A number found on no returned cheque must not be reported, even while the table holds a
    // returned cheque of someone else.
    EXPECT_FALSE(SacadoComChequeDevolvido(this->d, QStringLiteral("99999999000199")));
}

// Each undo acts only on its own kind of group: a split and a partial
// settlement are no unification, a unification is no split. The open debt
// and the cash rows stay as they were when the undo does not belong to the
// group; the right undo of an untouched split or unification gives the
// sources back.
TYPED_TEST(Parcelamento, EachUndoActsOnlyOnItsOwnKindOfGroup)
{
    this->exec("DELETE FROM Caixa");
    this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}, {"Dias", 0}});
    enum Grupo { Parcelado, BaixaParcial, Unificado };
    // The debt after a split is 100 and after a unification 150, whether undone or not, and after
    // a partial settlement of 60 it is 100 - 60 = 40. The amount alone therefore cannot show
    // whether an undo took place; the result and the comparison of the rows do that.
    struct Caso {
        const char* nome;
        Grupo grupo;
        bool unificacao;              // which undo the clerk pressed
        ResultadoDesfazer esperado;
        const char* dividaDepois;     // open debt after the undo
    } casos[] = {
        {"parcelamento, desfazer unificação", Parcelado, true, ResultadoDesfazer::SemGrupo, "100,00"},
        {"parcelamento, desfazer parcelamento", Parcelado, false, ResultadoDesfazer::Desfeito, "100,00"},
        {"baixa parcial, desfazer unificação", BaixaParcial, true, ResultadoDesfazer::SemGrupo, "40,00"},
        {"baixa parcial, desfazer parcelamento", BaixaParcial, false, ResultadoDesfazer::TitulosBaixados, "40,00"},
        {"unificação, desfazer parcelamento", Unificado, false, ResultadoDesfazer::SemGrupo, "150,00"},
        {"unificação, desfazer unificação", Unificado, true, ResultadoDesfazer::Desfeito, "150,00"},
    };
    // Adds up in Currency after converting each row, so the total is exact on each back-end;
    // without rows it is zero.
    auto soma = [&](const QString& sql) {
        Currency s;
        db::sql::Statement q = db::sql::exec(this->d, sql);
        while (q->next()) s += Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(0)).toLongLong());
        return s;
    };
    // Settled rows are left out, so a split or unified debt is not counted twice through its
    // closed sources.
    const QString divida = QStringLiteral("SELECT Valor FROM CAReceber WHERE Recebimento IS NULL");
    const QString caixa = QStringLiteral("SELECT Valor FROM Caixa");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database, so each starts from empty titles and cash entries.
        this->exec("DELETE FROM CAReceber");
        this->exec("DELETE FROM Caixa");
        qint64 grupo = 0;
        if (c.grupo == Parcelado) {
            grupo = this->titulo("100,00", QStringLiteral("NF1"));
            OpcoesParcelamento o;
            o.hoje = kHojeParc;
            GravarParcelamento(this->d, grupo, parcelas({"50,00", "50,00"}), o);
        } else if (c.grupo == BaixaParcial) {
            grupo = this->titulo("100,00", QStringLiteral("NF1"));
            ParametrosBaixa p;
            p.dataBaixa = kHojeParc;
            p.operacao = QStringLiteral("01");
            p.documento = QStringLiteral("DEP-1");
            p.valor = rs("60,00");
            OpcoesBaixa o;
            o.hoje = kHojeParc;
            const ResultadoBaixa r = BaixarTitulos(this->d, {grupo}, p, o);
            // The remaining title of 40.00 is what makes this a group; without it the undo would
            // have nothing to refuse.
            ASSERT_NE(r.tituloRestante, 0);
        } else {
            const qint64 a = this->titulo("100,00", QStringLiteral("NF1"));
            const qint64 b = this->titulo("50,00", QStringLiteral("NF2"));
            OpcoesUnificacao o;
            o.hoje = kHojeParc;
            // The group is taken from the result, since a unification is numbered by its last
            // source and not by its first.
            grupo = UnificarTitulos(this->d, {a, b}, kHojeParc, o).grupo;
        }
        const Currency caixaAntes = soma(caixa);
        // Taken after the group was built and before the undo, so a difference can only come from
        // the undo.
        const QStringList antes = receivablesteste::FotoTabelas(this->d, {u"CAReceber"_qs, u"Caixa"_qs});
        const ResultadoDesfazer r = c.unificacao ? DesfazerUnificacao(this->d, grupo) : DesfazerParcelamento(this->d, grupo);
        EXPECT_EQ(r, c.esperado);
        EXPECT_EQ(soma(divida), rs(c.dividaDepois));
        // Holds for each outcome: neither undo touches the cash entries, not even those of a
        // partial settlement.
        EXPECT_EQ(soma(caixa), caixaAntes);
        // A refused undo must leave both tables exactly as they were. After a successful one no
        // title may still carry a group number or a settlement date.
        if (r != ResultadoDesfazer::Desfeito)
            EXPECT_EQ(receivablesteste::FotoTabelas(this->d, {u"CAReceber"_qs, u"Caixa"_qs}), antes);
        else
            EXPECT_EQ(this->contar(QStringLiteral("Unificado IS NOT NULL OR Recebimento IS NOT NULL")), 0);
    }
}
