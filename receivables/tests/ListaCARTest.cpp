// The settlement list on every back-end: which titles each view shows with
// pre-dated cheques apart or not, that its total is always the sum of the
// rows shown (also with filters switched on and off in any order), the view
// cycle and what each view enables, and the marked total.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Keyset.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/PlanoConsulta.h"
#include "receivables/ListaCAR.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"

#include <QSet>

using namespace receivables;

namespace {

const QDate kHojeLista(2026, 6, 15);

using V = VisaoCAR;
using S = SeparacaoCheque;

}

template <class B>
class ListaCAR : public coreteste::BancoAplicacao<B> {
protected:
    ListaCAR() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas}) {}

    void titulo(const QString& doc, bancoteste::Valores v)
    {
        v.insert(QStringLiteral("Documento"), doc);
        if (!v.contains(QStringLiteral("Valor"))) v.insert(QStringLiteral("Valor"), 100);
        if (!v.contains(QStringLiteral("Vencimento"))) v.insert(QStringLiteral("Vencimento"), kHojeLista.addDays(10));
        if (!v.contains(QStringLiteral("Cliente"))) v.insert(QStringLiteral("Cliente"), QStringLiteral("C2"));
        this->inserir(QStringLiteral("CAReceber"), v);
    }

    // A small register and one title of each kind the views tell apart.
    void preencher()
    {
        const QDate ontem = kHojeLista.addDays(-1), amanha = kHojeLista.addDays(1);
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"PlanoContas", "1.1"}});
        this->inserir("Cad_Clientes", {{"Cliente", "C2"}, {"Nome", "BETA SA"}, {"PlanoContas", "2.2"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "DINHEIRO"}, {"Sigla", "DN"}});
        this->inserir("Vendas", {{"Chave", "000001"}, {"Transportador", "T1"}, {"NFS", "55"}, {"Cliente", "C1"}});
        titulo("ABERTO", {{"Chave", "000001"}, {"Criador", "V"}, {"Cliente", "C1"}, {"Valor", 100.25}});
        titulo("ATRASADO", {{"Cliente", "C1"}, {"Vencimento", ontem}, {"Acompanhamento", "T"}, {"Valor", 200}});
        titulo("VERMELHO", {{"Vencimento", ontem}, {"Valor", 50}});
        titulo("CHEQUE", {{"Cheque", "123456"}, {"Origem", "0"}, {"Valor", 300}});
        titulo("CD", {{"Cheque", "777"}, {"Origem", "CD"}, {"Criador", "C"}, {"Valor", 40}});
        titulo("SEMCLI", {{"Cliente", QVariant()}, {"Tipo", "01"}, {"Origem", "1"}, {"Valor", 10.5}});
        titulo("VENDIDO", {{"DataVendaCredito", ontem}, {"Valor", 70}});
        titulo("BAIXADO", {{"Recebimento", kHojeLista}, {"Origem", "0"}, {"Valor", 80}});
        titulo("FUTURO", {{"Recebimento", amanha}, {"Origem", "0"}, {"Valor", 90}});
        titulo("PA", {{"Recebimento", ontem}, {"Origem", "PA"}, {"Valor", 60}});
        titulo("UA", {{"Recebimento", ontem}, {"Origem", "UA"}, {"Valor", 30}});
        titulo("UACHEQUE", {{"Recebimento", ontem}, {"Origem", "UA"}, {"Cheque", "555"}, {"Valor", 20}});
        titulo("CANCELADO", {{"Cancelado", "T"}, {"Valor", 1000}});
    }

    // The documents the grid's statement reads, in its order, and their sum.
    QStringList linhas(const ConsultaCAR& c, Currency* soma = nullptr)
    {
        db::Query q(this->d);
        c.Aplicar(q);
        QStringList r;
        Currency s;
        for (q.Open(); !q.Eof(); q.Next()) {
            r << q.FieldByName("Documento").AsString();
            s += q.FieldByName("Valor").AsCurrency();
        }
        if (soma) *soma = s;
        return r;
    }

    // Rows and total agree; returns the rows as a set.
    QSet<QString> conferir(const ConsultaCAR& c, const std::string& onde)
    {
        Currency soma;
        const QStringList r = linhas(c, &soma);
        EXPECT_EQ(c.Total(this->d).raw(), soma.raw()) << onde;
        return QSet<QString>(r.begin(), r.end());
    }
};
TYPED_TEST_SUITE(ListaCAR, bancoteste::Todos);

TYPED_TEST(ListaCAR, EachViewShowsItsTitlesAndTheTotalSumsExactlyThem)
{
    this->preencher();
    const QSet<QString> abertos = {"ABERTO", "ATRASADO", "VERMELHO", "CHEQUE", "CD", "SEMCLI"};
    struct Caso {
        S separar;
        V visao;
        QSet<QString> esperados;
    };
    const QList<Caso> casos = {
        {S::Nao, V::Aberto, abertos},
        // Pre-dated cheques apart: the returned cheque stays open.
        {S::Sim, V::Aberto, {"ABERTO", "ATRASADO", "VERMELHO", "CD", "SEMCLI"}},
        {S::Sim, V::ChequePre, {"CHEQUE"}},
        {S::Nao, V::Vendido, {"VENDIDO"}},
        // The settled view and its total leave the future settlement out.
        {S::Nao, V::Baixado, {"BAIXADO"}},
        {S::Nao, V::BaixadoFuturo, {"FUTURO"}},
        {S::Nao, V::Unificado, {"PA", "UA", "UACHEQUE"}},
        {S::Sim, V::Unificado, {"PA", "UA"}},
    };
    for (const Caso& c : casos) {
        ConsultaCAR q(this->d.backend());
        q.DefinirVisao(c.visao, c.separar, kHojeLista);
        const std::string onde = "visão " + std::to_string(int(c.visao)) + " separar " + std::to_string(int(c.separar));
        EXPECT_EQ(this->conferir(q, onde), c.esperados) << onde;
    }
}

TYPED_TEST(ListaCAR, RowsComeInTheSearchKeysOrderWithTheClientAndDocumentColumns)
{
    this->preencher();
    ConsultaCAR q(this->d.backend());
    q.DefinirVisao(V::Aberto, S::Nao, kHojeLista);
    // Due date first; the key orders titles of one day.
    EXPECT_EQ(this->linhas(q), (QStringList{"ATRASADO", "VERMELHO", "ABERTO", "CHEQUE", "CD", "SEMCLI"}));
    ASSERT_TRUE(q.Ordenar("Valor"));
    EXPECT_EQ(this->linhas(q), (QStringList{"SEMCLI", "CD", "VERMELHO", "ABERTO", "ATRASADO", "CHEQUE"}));
    EXPECT_FALSE(q.Ordenar("Valor; DROP TABLE CAReceber"));
    EXPECT_FALSE(q.OrdenarPorColunas({"Historico"}));

    db::Query r(this->d);
    q.Aplicar(r);
    r.Open();
    ASSERT_TRUE(r.Locate("Documento", "ABERTO"));
    EXPECT_EQ(r.FieldByName("Nome").AsString(), u"ALFA LTDA");
    EXPECT_EQ(r.FieldByName("NFS").AsString(), u"55");
    EXPECT_EQ(r.FieldByName("Valor").AsCurrency().raw(), 1002500);
    EXPECT_EQ(r.FieldByName("Vencimento").AsDate(), kHojeLista.addDays(10));
    ASSERT_TRUE(r.Locate("Documento", "SEMCLI"));
    EXPECT_EQ(r.FieldByName("TpRecebimento").AsString(), u"DINHEIRO");
    // Counter-sale titles do not join the freight documents.
    ASSERT_TRUE(r.Locate("Documento", "CD"));
    EXPECT_TRUE(r.FieldByName("NFS").IsNull());
}

TYPED_TEST(ListaCAR, ReleasingOneFilterKeepsTheOthersInTheListAndItsTotal)
{
    this->preencher();
    ConsultaCAR q(this->d.backend());
    q.DefinirVisao(V::Aberto, S::Nao, kHojeLista);
    q.FiltrarTransportador("T1");
    EXPECT_EQ(this->conferir(q, "transportador"), QSet<QString>{"ABERTO"});
    q.FiltrarPlanoContas("1.1");
    EXPECT_EQ(this->conferir(q, "ambos"), QSet<QString>{"ABERTO"});
    // Carrier released first: the account's condition stays.
    q.FiltrarTransportador({});
    EXPECT_EQ(this->conferir(q, "plano"), (QSet<QString>{"ABERTO", "ATRASADO"}));
    q.FiltrarPeriodo(false, kHojeLista.addDays(-5), kHojeLista);
    EXPECT_EQ(this->conferir(q, "plano e período"), QSet<QString>{"ATRASADO"});
    q.FiltrarPlanoContas({});
    EXPECT_EQ(this->conferir(q, "período"), (QSet<QString>{"ATRASADO", "VERMELHO"}));
    q.FiltrarSegundo(ConsultaCAR::FiltroSegundo::Cliente, "C2");
    EXPECT_EQ(this->conferir(q, "período e cliente"), QSet<QString>{"VERMELHO"});
    // A view change keeps the period and the bank collection's own condition.
    q.AdicionarCondicao("Remessa", "CAReceber.Valor >= ?", {this->d.backend() == db::Backend::Firebird ? QVariant(60) : QVariant(60.0)});
    q.RemoverSegundo();
    EXPECT_EQ(this->conferir(q, "remessa"), QSet<QString>{"ATRASADO"});
    EXPECT_THROW(q.AdicionarCondicao(ConsultaCAR::Transportador, "1 = 1"), db::Error);
    q.RemoverCondicao("Remessa");
    q.RemoverPeriodo();
    EXPECT_EQ(this->conferir(q, "sem filtros").size(), 6);
}

// Each view opens on an index: its first screen and a further one, read as
// the grid reads them, are found through the index of the view's state or
// walk the index of its order, never through the index that begins with the
// cancelled flag (which almost every title shares) to sort the whole table;
// the open, sold and settled views take the order from the index, the others
// sort the few titles of their state. The total reads the titles alone while
// no condition needs a joined table, and on SQLite only the totals that test
// a cheque or the unified titles read the titles themselves: the others sum
// from an index alone.
TYPED_TEST(ListaCAR, EachViewOpensOnAnIndexOfItsStateOrOrder)
{
    this->preencher();
    const db::Backend b = this->d.backend();
    const struct {
        V visao;
        S separar;
        bool ordemDoIndice;   // the screen comes in the index's order, unsorted
        bool totalDoIndice;   // SQLite sums the total from an index alone
        const char* indice;   // the index SQLite reads the screens through, where it matters
    } casos[] = {
        {V::Aberto, S::Nao, true, true, "IX_CAReceber_AbertoVencto"},
        // Telling the pre-dated cheques apart reads the titles.
        {V::Aberto, S::Sim, true, false, "IX_CAReceber_AbertoVencto"},
        {V::ChequePre, S::Sim, true, false, "IX_CAReceber_AbertoVencto"},
        {V::Vendido, S::Nao, true, true, "IX_CAReceber_AbertoVencto"},
        {V::Baixado, S::Nao, true, true, "IX_CAReceber_Vencimento"},
        {V::BaixadoFuturo, S::Nao, false, true, ""},
        {V::Unificado, S::Nao, false, false, ""},
        {V::Unificado, S::Sim, false, false, ""},
    };
    const QList<db::keyset::Column> ordem = {{QStringLiteral("Vencimento"), db::FieldType::Date},
                                             {QStringLiteral("Chave2"), db::FieldType::Integer}};
    for (const auto& c : casos) {
        const std::string onde = "visão " + std::to_string(int(c.visao)) + " separar " + std::to_string(int(c.separar));
        ConsultaCAR q(b);
        q.DefinirVisao(c.visao, c.separar, kHojeLista);
        ASSERT_EQ(q.OrdemKeyset(), u"Vencimento;Chave2");
        // The first screen, and a further one after a row, as the grid reads them.
        QVariantList valoresSeguinte = q.Comando().valores();
        const QString depois = db::keyset::after(
            b, ordem, {db::sql::toDb(b, db::FieldType::Date, kHojeLista), 1}, true, false, valoresSeguinte);
        const QString inicio = db::sql::limitHead(b, 50) + QStringLiteral("* FROM (") + q.Comando().texto() + QStringLiteral(") q ");
        const QString fim = QStringLiteral("ORDER BY ") + db::keyset::orderBy(b, ordem, false) + db::sql::limitTail(b, 50);
        const struct {
            std::string tela;
            QString plano;
            bool primeira;
        } telas[] = {
            {onde + " primeira tela", bancoteste::Plano(this->d, inicio + fim, q.Comando().valores()), true},
            {onde + " tela seguinte",
             bancoteste::Plano(this->d, inicio + QStringLiteral("WHERE ") + depois + u' ' + fim, valoresSeguinte), false},
        };
        const QString total = bancoteste::Plano(this->d, q.TextoTotal(), q.Comando().valores());
        for (const auto& [tela, plano, primeira] : telas) {
            if (b == db::Backend::SQLite) {
                EXPECT_TRUE(plano.startsWith(u"SEARCH CAReceber USING INDEX") || plano.startsWith(u"SCAN CAReceber USING INDEX"))
                    << tela << ": " << plano.toStdString();
                // From the anchor on, a few titles of a sorted view may be
                // found walking the order's index as well.
                if (primeira || c.ordemDoIndice) {
                    EXPECT_EQ(plano.contains(u"TEMP B-TREE FOR ORDER BY"), !c.ordemDoIndice) << tela << ": " << plano.toStdString();
                }
                if (*c.indice) {
                    EXPECT_TRUE(plano.contains(QStringLiteral("CAReceber USING INDEX %1 ").arg(QLatin1String(c.indice))))
                        << tela << ": " << plano.toStdString();
                }
                // The total may read that index whole, as a smaller copy of
                // the columns it sums, but never search it by the flag.
                EXPECT_FALSE(plano.contains(u"IX_CAReceber_15")) << tela << ": " << plano.toStdString();
                // A row's counter takings are found by its key, not among the
                // day's takings.
                EXPECT_TRUE(plano.contains(u"SEARCH Faturamento USING INDEX IX_Faturamento_Chave (Chave=?)"))
                    << tela << ": " << plano.toStdString();
            } else {
                EXPECT_FALSE(plano.contains(u"Q CARECEBER NATURAL")) << tela << ": " << plano.toStdString();
                // Nor does it gather nearly every title from the cheque index.
                EXPECT_FALSE(plano.contains(u"IX_CARECEBER_9")) << tela << ": " << plano.toStdString();
                // Firebird walks an index whose columns after those the state
                // fixes are the order's.
                if (c.ordemDoIndice) {
                    EXPECT_TRUE(plano.contains(u"Q CARECEBER ORDER IX_CARECEBER_")) << tela << ": " << plano.toStdString();
                }
            }
        }
        if (b == db::Backend::SQLite) {
            EXPECT_FALSE(total.contains(u"Cad_") || total.contains(u"Vendas") || total.contains(u"Faturamento"))
                << onde << ": " << total.toStdString();
            EXPECT_FALSE(total.contains(u"(Cancelado=?)")) << onde << ": " << total.toStdString();
            EXPECT_EQ(total.contains(u"USING COVERING INDEX"), c.totalDoIndice) << onde << ": " << total.toStdString();
        } else {
            EXPECT_FALSE(total.contains(u"CAD_") || total.contains(u"VENDAS") || total.contains(u"FATURAMENTO"))
                << onde << ": " << total.toStdString();
            EXPECT_FALSE(total.contains(u"IX_CARECEBER_9")) << onde << ": " << total.toStdString();
        }
    }
    // A condition on a joined table keeps the joins of the total.
    ConsultaCAR q(b);
    q.DefinirVisao(V::Aberto, S::Nao, kHojeLista);
    q.FiltrarTransportador("T1");
    EXPECT_TRUE(q.TextoTotal().contains(u"LEFT JOIN Vendas"));
}

// The searches by document and by the bank's number in the open view, as
// the grid's locate asks for the first title that begins with the typed
// text in the order of the search key, start at that text in an index of
// the open titles in that order, instead of reading every open title.
TYPED_TEST(ListaCAR, SearchesByDocumentAndBankNumberStartAtTheTypedTextInAnIndex)
{
    this->preencher();
    const db::Backend b = this->d.backend();
    for (const QString& campo : {QStringLiteral("Documento"), QStringLiteral("NossoNumero")}) {
        for (const S separar : {S::Nao, S::Sim}) {
            const std::string onde = campo.toStdString() + " separar " + std::to_string(int(separar));
            ConsultaCAR q(b);
            q.DefinirVisao(V::Aberto, separar, kHojeLista);
            ASSERT_TRUE(q.Ordenar(campo));
            QVariantList valores = q.Comando().valores();
            const QString comeca =
                db::keyset::condition(b, {campo, db::Op::StartsWith, QStringLiteral("AB")}, db::FieldType::Text, valores);
            const QList<db::keyset::Column> ordem = {{campo, db::FieldType::Text}, {QStringLiteral("Chave2"), db::FieldType::Integer}};
            const QString busca = db::sql::limitHead(b, 1) + QStringLiteral("* FROM (") + q.Comando().texto() +
                                  QStringLiteral(") q WHERE ") + comeca + QStringLiteral(" ORDER BY ") +
                                  db::keyset::orderBy(b, ordem, false) + db::sql::limitTail(b, 1);
            const QString plano = bancoteste::Plano(this->d, busca, valores);
            if (b == db::Backend::SQLite) {
                EXPECT_TRUE(plano.startsWith(QStringLiteral("SEARCH CAReceber USING INDEX IX_CAReceber_Aberto%1 (Recebimento=? "
                                                            "AND DataVendaCredito=? AND %1>? AND %1<?)")
                                                 .arg(campo)))
                    << onde << ": " << plano.toStdString();
                EXPECT_FALSE(plano.contains(u"TEMP B-TREE FOR ORDER BY")) << onde << ": " << plano.toStdString();
            } else {
                // Firebird walks the key's index from the text on, either
                // this one or the one of the key alone.
                const QString ordem1 = QStringLiteral("Q CARECEBER ORDER IX_CARECEBER_") + campo.toUpper();
                const QString ordem2 = QStringLiteral("Q CARECEBER ORDER IX_CARECEBER_ABERTO") + campo.toUpper();
                EXPECT_TRUE(plano.contains(ordem1) || plano.contains(ordem2)) << onde << ": " << plano.toStdString();
            }
        }
    }
}

TYPED_TEST(ListaCAR, MarkedTotalCoversTheWholeTable)
{
    this->titulo("M1", {{"Marcar", "T"}, {"Valor", 10.1}});
    this->titulo("M2", {{"Marcar", "T"}, {"Valor", 5}, {"Recebimento", kHojeLista}});
    this->titulo("M3", {{"Marcar", "F"}, {"Valor", 7}});
    EXPECT_EQ(TotalMarcado(this->d).raw(), 151000);
}

TEST(VisoesCAR, CycleAndWhatEachViewEnables)
{
    const QList<V> comCheque = {V::Aberto, V::ChequePre, V::Vendido, V::Baixado, V::BaixadoFuturo, V::Unificado, V::Aberto};
    const QList<V> semCheque = {V::Aberto, V::Vendido, V::Baixado, V::BaixadoFuturo, V::Unificado, V::Aberto};
    for (int i = 0; i + 1 < comCheque.size(); ++i) EXPECT_EQ(ProximaVisao(comCheque[i], S::Sim), comCheque[i + 1]);
    for (int i = 0; i + 1 < semCheque.size(); ++i) EXPECT_EQ(ProximaVisao(semCheque[i], S::Nao), semCheque[i + 1]);
    EXPECT_EQ(ProximaVisao(V::Aberto, S::Outro), V::Aberto);
    EXPECT_EQ(ProximaVisao(V::Origem, S::Sim), V::Origem);
    EXPECT_EQ(LerSeparacaoCheque("Sim"), S::Sim);
    EXPECT_EQ(LerSeparacaoCheque("Não"), S::Nao);
    EXPECT_EQ(LerSeparacaoCheque("sim"), S::Outro);

    const QStringList vendido = {"SBUnificar", "SBVendaCredito", "SBProrrogacao", "SBPortador", "SBCheque",
                                 "SBCancelar", "SBDesconto", "SBAtualizar", "SBParcelamento"};
    struct Caso {
        V visao;
        QString legenda;
        bool aberta;
        QStringList habilitados;   // of the action buttons
        QString dicaBaixa, dicaDesconto;
    };
    const QList<Caso> casos = {
        {V::Aberto, "CAR - títulos em aberto", true, BotoesAcao(), "Baixar título", "Efetuar acréscimo / desconto"},
        {V::ChequePre, "CAR - títulos em aberto (cheque pré datado)", true, BotoesAcao(), "Baixar título",
         "Efetuar acréscimo / desconto"},
        {V::Vendido, "CAR - títulos vendidos (em aberto)", true, {"SBBaixa"}, "Baixar título", "Devolução de cheque"},
        {V::Baixado, "CAR - títulos baixados", false, {"SBBaixa", "SBDesconto"}, "Estornar título", "Devolução de cheque"},
        {V::BaixadoFuturo, "CAR - títulos baixados(data futura)", false, {"SBBaixa"}, "Estornar título",
         "Devolução de cheque"},
        {V::Unificado, "CAR - títulos unificados / parcelados", false, {}, "Estornar título", "Devolução de cheque"},
    };
    for (const Caso& c : casos) {
        const AparenciaVisao a = Aparencia(c.visao);
        EXPECT_EQ(a.legenda, c.legenda);
        EXPECT_EQ(a.visaoAberta, c.aberta) << c.legenda.toStdString();
        QStringList habilitados;
        for (const QString& b : BotoesAcao())
            if (!a.desabilitados.contains(b)) habilitados << b;
        EXPECT_EQ(habilitados, c.habilitados) << c.legenda.toStdString();
        EXPECT_EQ(a.dicaBaixa, c.dicaBaixa);
        EXPECT_EQ(a.dicaDesconto, c.dicaDesconto);
    }
}
