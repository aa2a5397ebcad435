// A title the bank holds, a settled title and a sold one stay as they are on
// every path that deletes or rebuilds titles: the undo of a split and of a
// unification, the rebuild of a document's instalments, their cancellation
// and a delete in a window's grid. One table of cases, every path by every
// state of the title it meets, on every back-end; each refusal writes
// nothing, and an open title still goes.
#include "core/Titulos.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/Parcelamento.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "platform/db/Transaction.h"
#include "sales/TabelasVendas.h"

#include <cstdio>
#include <memory>

using namespace receivables;

namespace {

// The day handed to the split and the unification as today, so the table of cases does not depend
// on the clock.
const QDate kHojeFech(2026, 6, 17);
// The parse result is dereferenced unchecked, so the text must be a valid amount with a decimal
// comma, as in "60,00".
Currency rsFech(const char* v) { return *Currency::parse(QString::fromLatin1(v)); }

// The state put on the title a path meets.
struct EstadoFech {
    // Not only a label: the test recognises the cheque row by the start of this name, so renaming
    // that row changes what is expected of the rebuild.
    const char* nome;
    const char* sql;     // the columns set on that title ("" for an open title)
    bool fechado;        // closed: the path is refused (the rebuild also keeps a cheque title)
};
// The bank's two marks appear together and each alone, so a path that checks just one of the
// columns fails on a row. The cheque row has the same Cobranca date as the row before it and
// differs only by the cheque number, which is what keeps it from counting as held by the bank.
const EstadoFech kEstadosFech[] = {
    {"aberto", "", false},
    {"no banco (nosso número e cobrança)", "NossoNumero = '00012345', Cobranca = '2026-06-10'", true},
    {"nosso número (boleto impresso)", "NossoNumero = '00012345'", true},
    {"cobrança (remessa enviada)", "Cobranca = '2026-06-10'", true},
    {"cheque (cobrança com cheque)", "Cobranca = '2026-06-10', Cheque = '000777'", false},
    {"baixado", "Recebimento = '2026-06-11'", true},
    {"vendido", "DataVendaCredito = '2026-06-12'", true},
};

// A new path needs a case in both switches of rodar(), a name below and an entry in the list the
// first test loops over.
enum class CaminhoFech { DesfazerParcelamento, DesfazerUnificacao, RefazerParcelas, Cancelar, ExcluirNaGrade };
const char* nomeCaminhoFech(CaminhoFech c)
{
    switch (c) {
    case CaminhoFech::DesfazerParcelamento: return "desfazer parcelamento";
    case CaminhoFech::DesfazerUnificacao: return "desfazer unificação";
    case CaminhoFech::RefazerParcelas: return "refazer parcelas do documento";
    case CaminhoFech::Cancelar: return "cancelar parcelas do documento";
    case CaminhoFech::ExcluirNaGrade: return "excluir na grade";
    }
    return "";
}

}

template <class B>
class TitulosFechados : public coreteste::BancoAplicacao<B> {
protected:
    // The tables of three modules are declared to the base, as the paths under test reach beyond
    // the receivables.
    TitulosFechados()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas})
    {
    }
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it is checked here before
        // the database is touched.
        if (this->IsSkipped()) return;
        this->Entrar(QStringLiteral("CAIXA1"));
        // Starts from no titles, and from just the one client and the one billing type that
        // titulo() refers to.
        this->exec(QStringLiteral("DELETE FROM CAReceber"));
        this->exec(QStringLiteral("DELETE FROM Cad_Clientes"));
        this->exec(QStringLiteral("INSERT INTO Cad_Clientes (Cliente, Nome) VALUES ('C1', 'CLIENTE UM')"));
        this->exec(QStringLiteral("DELETE FROM Cad_Faturadores"));
        this->exec(QStringLiteral("INSERT INTO Cad_Faturadores (Faturador, Descricao) VALUES ('01', 'BOLETO')"));
    }

    // Inserts an open title of 100,00 and returns its key, the value of Chave2. All titles made
    // here share the document key 00007, which is how the rebuild, the cancellation and the grid
    // find them together. The creator matters too: the rebuild is called for "V", the default,
    // while the titles to split or unify are made with "C".
    qint64 titulo(const QString& documento, const QString& criador = QStringLiteral("V"))
    {
        CamposTitulo c;
        c.definir(QStringLiteral("Chave"), QStringLiteral("00007"))
            .definir(QStringLiteral("Documento"), documento)
            .definir(QStringLiteral("Cliente"), QStringLiteral("C1"))
            .definir(QStringLiteral("Emissao"), QDate(2026, 5, 2))
            .definir(QStringLiteral("Vencimento"), QDate(2026, 6, 2))
            .definir(QStringLiteral("Valor"), rsFech("100,00"))
            .definir(QStringLiteral("Valor2"), rsFech("100,00"))
            .definir(QStringLiteral("Origem"), QStringLiteral("0"))
            .definir(QStringLiteral("Criador"), criador)
            .definir(QStringLiteral("Tipo"), QStringLiteral("01"))
            .definir(QStringLiteral("Responsavel"), QStringLiteral("EMISSOR"));
        return InserirTitulo(this->d, c);
    }
    int contar(const QString& condicao)
    {
        // The condition is pasted into the SQL as it is, so it must be literal text of the test.
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE ") + condicao);
        q->next();
        return q->value(0).toInt();
    }
    // Every title as stored, one line each: what a refusal must leave.
    QString foto()
    {
        QStringList linhas;
        // The order by key makes two snapshots comparable as plain text. A change is noticed only
        // in the columns listed here.
        db::sql::Statement q = db::sql::exec(
            this->d, QStringLiteral("SELECT Chave2, Documento, Origem, Unificado, Cancelado, Recebimento, NossoNumero, "
                                    "Cobranca, Valor FROM CAReceber ORDER BY Chave2"));
        while (q->next()) {
            QStringList l;
            // The 9 is the number of columns in the SELECT above; the two change together.
            for (int i = 0; i < 9; ++i) l << q->value(i).toString();
            linhas << l.join(u'|');
        }
        return linhas.join(u'\n');
    }

    // Builds what the path acts on, puts `estado` on the title it meets and
    // runs it; the outcome as text, the titles before and after.
    QString rodar(CaminhoFech caminho, const EstadoFech& estado, QString& antes, QString& depois)
    {
        // alvo is the title that gets the state under test; grupo is the key the two undo calls
        // take, and it stays 0 for the other paths.
        qint64 alvo = 0, grupo = 0;
        switch (caminho) {
        case CaminhoFech::DesfazerParcelamento: {
            // The title of 100,00 is split into 60,00 and 40,00, which add up to it. The state
            // goes on the first instalment, while the undo is asked for by the key of the title
            // that was split.
            const qint64 t = titulo(QStringLiteral("NF1"), QStringLiteral("C"));
            QList<Parcela> p;
            for (const char* v : {"60,00", "40,00"}) {
                Parcela x;
                x.valor = rsFech(v);
                x.vencimento = QDate(2026, 7, 1);
                // The size is read before the append, so the instalments are numbered NF1/1 and
                // NF1/2.
                x.documento = QStringLiteral("NF1/%1").arg(p.size() + 1);
                p << x;
            }
            OpcoesParcelamento o;
            o.hoje = kHojeFech;
            alvo = GravarParcelamento(this->d, t, p, o).first();
            grupo = t;
            break;
        }
        case CaminhoFech::DesfazerUnificacao: {
            const qint64 a = titulo(QStringLiteral("NF1"), QStringLiteral("C")), b = titulo(QStringLiteral("NF2"), QStringLiteral("C"));
            OpcoesUnificacao o;
            o.hoje = kHojeFech;
            const ResultadoUnificacao r = UnificarTitulos(this->d, {a, b}, QDate(2026, 8, 1), o);
            // Here the state goes on the title the unification produced, and the undo takes the
            // group number returned with it, not a title key.
            alvo = r.titulo;
            grupo = r.grupo;
            break;
        }
        case CaminhoFech::RefazerParcelas:
        case CaminhoFech::Cancelar:
        case CaminhoFech::ExcluirNaGrade:
            // Only the first of the two titles gets the state. The second stays open, so a rebuild
            // or cancellation that skips the closed one but still takes its neighbour shows up as
            // a change.
            alvo = titulo(QStringLiteral("000123/1"));
            titulo(QStringLiteral("000123/2"));
            break;
        }
        // An empty text means the open title and runs no UPDATE. Otherwise the columns are spliced
        // in, for instance SET Recebimento = '2026-06-11' for the settled row.
        if (*estado.sql) this->exec(QStringLiteral("UPDATE CAReceber SET %1 WHERE Chave2 = %2").arg(QLatin1String(estado.sql)).arg(alvo));
        // Taken after the state is set, so that the UPDATE above does not count as a change made
        // by the path.
        antes = foto();
        QString r;
        // A path can refuse by its return value or by an exception. Both become text here, with
        // the prefixes "recusado" and "erro: " that the test looks for.
        try {
            switch (caminho) {
            case CaminhoFech::DesfazerParcelamento:
            case CaminhoFech::DesfazerUnificacao: {
                const ResultadoDesfazer x = caminho == CaminhoFech::DesfazerParcelamento ? DesfazerParcelamento(this->d, grupo)
                                                                                         : DesfazerUnificacao(this->d, grupo);
                r = x == ResultadoDesfazer::Desfeito ? QStringLiteral("desfeito")
                    : x == ResultadoDesfazer::TitulosBaixados ? QStringLiteral("recusado: títulos baixados")
                                                              : QStringLiteral("sem grupo");
                break;
            }
            case CaminhoFech::RefazerParcelas: {
                // A result that holds a value is the instalment that blocked the rebuild; an empty
                // one means the deletion went through.
                const auto b = car::ExcluirParcelasLivres(this->d, QStringLiteral("00007"), QStringLiteral("V"));
                r = b ? QStringLiteral("recusado: parcela bloqueada %1").arg(b->documento) : QStringLiteral("excluídas");
                break;
            }
            case CaminhoFech::Cancelar:
                r = QStringLiteral("canceladas %1")
                        .arg(car::Cancelar(this->d, car::Alcance::ParcelasDoDocumento(QStringLiteral("00007")), QStringLiteral("X")));
                break;
            case CaminhoFech::ExcluirNaGrade: {
                car::TabelaTitulos grade(this->d);
                // The filter loads both titles of the document, and Locate then moves to the
                // marked one, because Delete acts on the current row.
                grade.SetFilter({{QStringLiteral("Chave"), db::Op::Eq, QStringLiteral("00007")}});
                grade.Open();
                if (!grade.Locate(QStringLiteral("Chave2"), alvo)) return QStringLiteral("não achou");
                // "abortado" matches neither refusal prefix, so for a closed title the grid has to
                // raise the error with its message; a silent abort fails the case.
                r = grade.Delete() ? QStringLiteral("excluído") : QStringLiteral("abortado");
                break;
            }
            }
        } catch (const ErroComMensagem& e) {
            r = QStringLiteral("erro: ") + e.mensagem();
        }
        // Read after the catch as well, so rows written before an error would show in the
        // comparison.
        depois = foto();
        return r;
    }
};

// Instantiates every test below once for each back-end type in the list.
TYPED_TEST_SUITE(TitulosFechados, bancoteste::Todos);

TYPED_TEST(TitulosFechados, EveryPathByEveryStateOfTheTitle)
{
    // Five paths by seven states make 35 cases on each back-end. The five closed states are
    // refused on every path (25) and the rebuild also refuses the cheque title, so 26 cases must
    // leave the table alone and 9 must change it.
    for (CaminhoFech caminho : {CaminhoFech::DesfazerParcelamento, CaminhoFech::DesfazerUnificacao, CaminhoFech::RefazerParcelas,
                                CaminhoFech::Cancelar, CaminhoFech::ExcluirNaGrade})
        for (const EstadoFech& estado : kEstadosFech) {
            // SetUp runs once for the whole test, not once per case, and the cases reuse the same
            // document key and numbers; leftovers would mix into the next one.
            this->exec(QStringLiteral("DELETE FROM CAReceber"));
            QString antes, depois;
            const QString r = this->rodar(caminho, estado, antes, depois);
            const QString caso = QStringLiteral("%1 × %2").arg(QLatin1String(nomeCaminhoFech(caminho)), QString::fromUtf8(estado.nome));
            // The table the change is compared on, run before and after it.
            std::printf("CASO|%s|%s|%s\n", TypeParam::tipo == db::Backend::SQLite ? "SQLite" : "Firebird", qPrintable(caso), qPrintable(r));
            // A cheque title of a document keeps its typed cheque data: the
            // rebuild leaves it, as before.
            const bool recusa = estado.fechado || (caminho == CaminhoFech::RefazerParcelas && QByteArray(estado.nome).startsWith("cheque"));
            if (recusa) {
                EXPECT_EQ(depois, antes) << qPrintable(caso) << ": " << qPrintable(r);
                // An exception counts as a refusal only if its message starts with "Impossível",
                // so an unrelated database error does not pass for one.
                EXPECT_TRUE(r.startsWith(QStringLiteral("erro: Impossível")) || r.startsWith(QStringLiteral("recusado")))
                    << qPrintable(caso) << ": " << qPrintable(r);
            } else {
                // The opposite check: an open title must really be touched, which catches a guard
                // that refuses too much or a path that does nothing.
                EXPECT_NE(depois, antes) << qPrintable(caso) << ": " << qPrintable(r);
                EXPECT_FALSE(r.startsWith(QStringLiteral("erro")) || r.startsWith(QStringLiteral("recusado")))
                    << qPrintable(caso) << ": " << qPrintable(r);
            }
        }
}

TYPED_TEST(TitulosFechados, TheBankStateIsNamedInTheRefusal)
{
    // The split's instalment the bank holds: the undo names it.
    const qint64 t = this->titulo(QStringLiteral("NF9"), QStringLiteral("C"));
    QList<Parcela> p;
    for (const char* v : {"50,00", "50,00"}) {
        Parcela x;
        x.valor = rsFech(v);
        x.documento = QStringLiteral("NF9/%1").arg(p.size() + 1);
        p << x;
    }
    const QList<qint64> novos = GravarParcelamento(this->d, t, p);
    // The second instalment is marked, not the first, so the message can only name NF9/2 if the
    // undo looks past the free NF9/1.
    this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = '77', Cobranca = '2026-06-10' WHERE Chave2 = %1").arg(novos[1]));
    try {
        DesfazerParcelamento(this->d, t);
        // Reached only when the undo returns without raising an error, whatever its result.
        ADD_FAILURE() << "desfeito";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Impossível desfazer o parcelamento, o título NF9/2 foi enviado ao banco."));
    }
    // Both instalments are still there, including the free one: the undo is refused as a whole.
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'PN'")), 2);
    // The archive still removes the settled titles it reaches.
    this->exec(QStringLiteral("UPDATE CAReceber SET Recebimento = '2020-01-01' WHERE Chave2 = %1").arg(novos[0]));
    // Only NF9/1 has a settlement date, 2020-01-01, which falls within the limit of 2020-12-31, so
    // exactly one title goes. The settled state that blocks an undo does not block this deletion.
    EXPECT_EQ(car::Excluir(this->d, car::Alcance::RecebidosAte(this->d, QDate(2020, 12, 31))), 1);
}

// Two workstations: B marks an instalment of a split at the bank (its
// transaction still open) while A undoes the split. A waits for B and
// deletes nothing; once B is done, A's undo is refused naming the bank.
TYPED_TEST(TitulosFechados, AnUndoWaitsForTheBankMarkOfAnotherWorkstation)
{
    const qint64 t = this->titulo(QStringLiteral("NF8"), QStringLiteral("C"));
    QList<Parcela> p;
    for (const char* v : {"50,00", "50,00"}) {
        Parcela x;
        x.valor = rsFech(v);
        x.documento = QStringLiteral("NF8/%1").arg(p.size() + 1);
        p << x;
    }
    const QList<qint64> novos = GravarParcelamento(this->d, t, p);
    std::unique_ptr<db::Database> outra = bancoteste::OutraEstacao(this->d);
    // Checked before the wait time is changed, since a failed ASSERT leaves the test at once and
    // would skip the line that restores it.
    ASSERT_TRUE(outra);
    const int espera = db::busyWaitMs();
    // Both workstations run on this one thread, so B cannot commit while A is waiting. A's wait
    // has to run out by itself, and one second keeps that short.
    db::setBusyWaitMs(1000);
    // Turns a result or an error into text, so the same call can be made during B's transaction
    // and after it and the two outcomes compared.
    const auto desfazer = [&] {
        try {
            return DesfazerParcelamento(this->d, t) == ResultadoDesfazer::Desfeito ? QStringLiteral("desfeito")
                                                                                   : QStringLiteral("recusado");
        } catch (const ErroComMensagem& e) {
            return e.mensagem();
        }
    };
    QString durante;
    {
        db::Transaction tr(*outra);
        // Writes the bank number 00099 on NF8/2 through B's connection; until the commit below the
        // change is still pending.
        car::MarcarEntradaNoBanco(*outra, novos[1], QStringLiteral("Remessa"), QStringLiteral("00099"));
        // Must run between B's write and its commit, the only stretch in which A meets an
        // unfinished mark.
        durante = desfazer();
        tr.commit();
    }
    // The same undo again, now with B's mark committed and no transaction of B's in the way.
    const QString depois = desfazer();
    // The setting is not tied to a connection, so it is put back before the checks for the sake of
    // the tests that follow.
    db::setBusyWaitMs(espera);
    // The cache is dropped by connection name before the connection itself is closed.
    db::sql::dropCache(outra->connectionName());
    outra->close();
    // Any other text passes, because what matters during the wait is that the undo did not go
    // through; the exact wording is checked only for the second attempt.
    EXPECT_NE(durante, QStringLiteral("desfeito"));
    EXPECT_EQ(depois, QStringLiteral("Impossível desfazer o parcelamento, o título NF8/2 foi enviado ao banco."));
    // B's mark survived both attempts of A, and the next line shows that neither instalment was
    // deleted.
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'PN' AND NossoNumero = '00099'")), 1);
    EXPECT_EQ(this->contar(QStringLiteral("Origem = 'PN'")), 2);
}
