// Two workstations on one database. Each row: the second workstation reads
// what its window shows, the first acts on the same titles and commits,
// then the second acts on what it read. The second is refused with the
// message, and the database holds exactly what the first wrote.
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/db/Expect.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/AjustesTitulo.h"
#include "receivables/AtualizacaoTitulo.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/Contratos.h"
#include "receivables/ManutencaoTitulos.h"
#include "receivables/NossoNumeroDigitado.h"
#include "receivables/OperacoesContratos.h"
#include "receivables/Parcelamento.h"
#include "receivables/TabelasReceber.h"
#include "receivables/TitulosReceber.h"
#include "receivables/UCARBaixa.h"
#include "receivables/UContratos.h"
#include "receivables/UEditarComissao.h"
#include "receivables/VendaCredito.h"
#include "receivables/testsupport/FotoTabelas.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace receivables;

namespace {

// The fixed "today" handed to the operations, so results do not move with the clock. The titles
// from titulo() fall due on 2 June 2026 by default, so they are 15 days overdue on this date.
const QDate kHojeEstacoes(2026, 6, 17);

// What a workstation will do, bound to what its window read.
using AcaoEstacao = std::function<void(db::Database&)>;

// The titles and contracts every row starts from.
struct TitulosDasEstacoes {
    // Zero until preparar() stores the real key. These are Chave2 values, the column the tests
    // query by.
    qint64 aberto = 0;          // 100,00 open, the one most rows act on
    qint64 outro = 0;           // 50,00 open, of the same client
    qint64 baixado = 0;         // 80,00 settled by cash
    qint64 enviado = 0;         // 70,00 open, sent to the bank
    qint64 pendencia = 0;       // origin "E" of document 000123
    qint64 parcelado = 0;       // split into 60,00 and 40,00 ("PA")
    qint64 unificadoA = 0, unificadoB = 0;   // unified into one "UN"
    // 100,00 and 50,00 open, and 200,00 settled.
    qint64 contrato = 0, contratoOutro = 0, contratoBaixado = 0;
};

// Fixture instantiated once per backend type B. It holds two connections to one database: `d` from
// the base class plays the first workstation and `outra` the second. The registries are written in
// SetUp, the titles and contracts by preparar().
template <class B>
class DuasEstacoesCAR : public coreteste::BancoAplicacao<B> {
protected:
    DuasEstacoesCAR()
        : coreteste::BancoAplicacao<B>(
              {receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas, stock::DeclararTabelas}, true)
    {
    }

    void SetUp() override
    {
        // The base class opens the database or skips. On a skip or fatal failure the early return
        // leaves `outra` null, and since GoogleTest still runs TearDown, that null has to be
        // tolerated there.
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        this->Entrar(QStringLiteral("CAIXA1"));
        // PlanoContas 3.1 points to the Despesas row of the same code written next, so the two
        // must change together.
        this->inserir("Cad_Clientes", {{"Cliente", "C1"}, {"Nome", "ALFA LTDA"}, {"PlanoContas", "3.1"}});
        // The client's account and the discount and credit-sale accounts
        // the clerks choose.
        this->inserir("Despesas", {{"Despesa", "3.1"}, {"Descricao", "CLIENTES"}});
        this->inserir("Despesas", {{"Despesa", "3.9"}, {"Descricao", "DESCONTOS"}});
        this->inserir("Despesas", {{"Despesa", "4.1"}, {"Descricao", "JUROS DE DESCONTO"}});
        // Operation 01 is used by the settlements, 02 by the returned cheque and the purchase side
        // of the credit sale.
        this->inserir("Operacoes", {{"Operacao", "01"}, {"Descricao", "CAIXA"}, {"Dias", 0}});
        this->inserir("Operacoes", {{"Operacao", "02"}, {"Descricao", "BANCO"}, {"Dias", 0}});
        // Two of them, because the portador row needs a value to switch to: titles start at 01 and
        // are moved to 02.
        this->inserir("Cad_Faturadores", {{"Faturador", "01"}, {"Descricao", "BOLETO"}});
        this->inserir("Cad_Faturadores", {{"Faturador", "02"}, {"Descricao", "CARTAO"}});
        // Service that contrato() puts on its contracts.
        this->inserir("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "MONITORAMENTO"}, {"Servico", "T"}});
        outra = bancoteste::OutraEstacao(this->d);
    }

    void TearDown() override
    {
        // The order matters: cached statements are dropped by connection name while the connection
        // is still open, then it is closed and released, before the base class takes down its own
        // side.
        if (outra) {
            db::sql::dropCache(outra->connectionName());
            outra->close();
            outra.reset();
        }
        coreteste::BancoAplicacao<B>::TearDown();
    }

    // Writes one title of client C1 and returns its key. The amount is in cents, so 10000 is
    // 100,00, and it goes to both Valor and Valor2, leaving the title with its full value open.
    qint64 titulo(qint64 centavos, const QString& documento, const CamposTitulo& extra = {})
    {
        CamposTitulo padrao;
        padrao.definir(QStringLiteral("Chave"), QStringLiteral("000007"))
            .definir(QStringLiteral("Documento"), documento)
            .definir(QStringLiteral("Cliente"), QStringLiteral("C1"))
            .definir(QStringLiteral("Emissao"), QDate(2026, 5, 2))
            .definir(QStringLiteral("Vencimento"), QDate(2026, 6, 2))
            .definir(QStringLiteral("Valor"), Currency::fromCents(centavos))
            .definir(QStringLiteral("Valor2"), Currency::fromCents(centavos))
            .definir(QStringLiteral("Origem"), origem::Documento)
            .definir(QStringLiteral("Criador"), QStringLiteral("V"))
            .definir(QStringLiteral("Tipo"), QStringLiteral("01"))
            .definir(QStringLiteral("Portador"), QStringLiteral("01"))
            .definir(QStringLiteral("PP"), QStringLiteral("F"));
        // `extra` replaces a default of the same column.
        CamposTitulo c = extra;
        // Starts from `extra` and adds just the defaults whose column it does not name. For the
        // stock title, `extra` brings Chave "000123", so the default "000007" is skipped, while
        // Cliente, absent from `extra`, is filled with C1.
        for (const auto& [coluna, valor] : padrao.campos()) {
            const bool dado = std::any_of(extra.campos().begin(), extra.campos().end(),
                                          [&](const auto& e) { return e.first == coluna; });
            if (!dado) c.definir(coluna, valor);
        }
        return InserirTitulo(this->d, c);
    }

    // Takes the value in whole units, not in cents as titulo() does: contrato(100, ...) is a
    // contract of 100,00.
    qint64 contrato(double valor, const QString& documento)
    {
        TabelaContratos t(this->d);
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Documento")).SetAsString(documento);
        t.FieldByName(QStringLiteral("Valor")).SetValue(valor);
        t.FieldByName(QStringLiteral("Cliente")).SetAsString(QStringLiteral("C1"));
        t.FieldByName(QStringLiteral("Servico")).SetAsString(QStringLiteral("S1"));
        t.FieldByName(QStringLiteral("Emissao")).SetAsDate(QDate(2026, 5, 15));
        t.FieldByName(QStringLiteral("Vencimento")).SetAsDate(QDate(2026, 6, 15));
        // The key is read from the record after Post. A failed Post is reported but does not stop
        // the test, so the key returned then means nothing.
        EXPECT_TRUE(t.Post());
        return t.FieldByName(QStringLiteral("Chave2")).AsInteger();
    }

    // Settlement through operation 01 for the given cents: 10000 pays the 100,00 title in full,
    // 6000 is a partial payment. Static, so the rows' lambdas can call it without capturing the
    // fixture.
    static ParametrosBaixa baixa(qint64 centavos)
    {
        ParametrosBaixa p;
        p.dataBaixa = kHojeEstacoes;
        p.operacao = QStringLiteral("01");
        p.documento = QStringLiteral("DEP-1");
        p.valor = Currency::fromCents(centavos);
        return p;
    }

    // Leaves totalMostrado unset; the row that settles a contract fills it with the value its
    // window read.
    static ParametrosBaixaContrato baixaContrato()
    {
        ParametrosBaixaContrato p;
        p.data = QDateTime(kHojeEstacoes, QTime(9, 0));
        p.operacao = QStringLiteral("01");
        p.documento = QStringLiteral("REC-1");
        return p;
    }

    // Every row starts from the same titles, written fresh.
    TitulosDasEstacoes preparar()
    {
        // Empties the same six tables that foto() reads, so a row's result cannot depend on the
        // rows before it. The registries from SetUp stay.
        for (const char* t : {"Caixa", "CAReceber", "Contratos", "Estoque", "LogSeguranca", "Numeracao"})
            this->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        TitulosDasEstacoes k;
        k.aberto = titulo(10000, QStringLiteral("NF1"));
        k.outro = titulo(5000, QStringLiteral("NF2"));
        k.baixado = titulo(8000, QStringLiteral("NF3"));
        // Settled through the real operation for its full 80,00, so the reversal and
        // returned-cheque rows act on a settlement as the program writes it.
        BaixarTitulos(this->d, {k.baixado}, baixa(8000));
        // The Cobranca date is what marks this title as sent; the cancelling row reads that column
        // back as its seen value.
        k.enviado = titulo(7000, QStringLiteral("NF4"), CamposTitulo().definir(QStringLiteral("Cobranca"), QDate(2026, 6, 10)));
        k.pendencia = titulo(3000, QStringLiteral("000123"),
                             CamposTitulo()
                                 .definir(QStringLiteral("Chave"), QStringLiteral("000123"))
                                 .definir(QStringLiteral("Origem"), origem::PendenciaEstoque));
        // The stock document behind the pending title. Its Chave1 must equal the title's Chave,
        // "000123", for the two to belong together.
        this->inserir("Estoque", {{"Chave1", "000123"}, {"Tipo", "Saída"}, {"CCadastro", 123}, {"Faturado", "1"}});
        k.parcelado = titulo(10000, QStringLiteral("NF5"));
        Parcela um, dois;
        um.vencimento = QDate(2026, 7, 2);
        um.valor = Currency::fromInt(60);
        dois.vencimento = QDate(2026, 8, 2);
        dois.valor = Currency::fromInt(40);
        OpcoesParcelamento op;
        op.hoje = kHojeEstacoes;
        // The parts must add up to the title: 60,00 + 40,00 = 100,00. `parcelado` keeps the key of
        // the title that was split, which is the one the undo row passes on.
        GravarParcelamento(this->d, k.parcelado, {um, dois}, op);
        k.unificadoA = titulo(2000, QStringLiteral("NF6"));
        k.unificadoB = titulo(3000, QStringLiteral("NF7"));
        OpcoesUnificacao ou;
        ou.hoje = kHojeEstacoes;
        // 20,00 and 30,00 become one title of 50,00. The keys kept are those of the two sources,
        // not of the unified title.
        UnificarTitulos(this->d, {k.unificadoA, k.unificadoB}, QDate(2026, 7, 17), ou);
        k.contrato = contrato(100, QStringLiteral("K1"));
        k.contratoOutro = contrato(50, QStringLiteral("K2"));
        k.contratoBaixado = contrato(200, QStringLiteral("K3"));
        // The reversal row needs a contract that is already settled.
        BaixarContratos(this->d, {k.contratoBaixado}, baixaContrato());
        return k;
    }

    // Everything the operations write, row by row, in a fixed order.
    QStringList foto()
    {
        // Compared as a whole list, so a changed, added or missing row in one of these tables
        // fails the test. LogSeguranca is among them: a refused action must not leave a log row
        // behind either.
        return receivablesteste::FotoTabelas(this->d, {u"CAReceber"_qs, u"Caixa"_qs, u"Contratos"_qs, u"Estoque"_qs,
                                                       u"LogSeguranca"_qs, u"Numeracao"_qs});
    }

    // Adds the amounts in code as Currency, from integers that fromDb converts for the backend in
    // use, so no floating-point sum is involved. `condicao` is pasted into the SQL as it is; the
    // default "1 = 1" keeps the WHERE valid and takes in the whole table.
    Currency somaCaixa(const QString& condicao = QStringLiteral("1 = 1"))
    {
        Currency s;
        db::sql::Statement q = db::sql::exec(this->d, QStringLiteral("SELECT Valor FROM Caixa WHERE ") + condicao);
        while (q->next()) s += Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(0)).toLongLong());
        return s;
    }

    // Second workstation's connection, owned here. Null until SetUp reaches its last step.
    std::unique_ptr<db::Database> outra;
};

TYPED_TEST_SUITE(DuasEstacoesCAR, bancoteste::Todos);

// Calling a Leitura does the window's reading on the given connection and returns the action, with
// what was read captured by value. The loop can therefore run read, other side's commit, action,
// in that order, for operations with quite different parameters.
TYPED_TEST(DuasEstacoesCAR, TheSecondWorkstationActingOnWhatItReadIsRefusedAndNothingChanges)
{
    // The loop dereferences `outra`, so the test stops here if it is missing.
    ASSERT_TRUE(this->outra);
    using K = TitulosDasEstacoes;
    // What each workstation's window reads, and the action bound to it.
    using Leitura = std::function<AcaoEstacao(db::Database& estacao, const K& k)>;

    // The total read from the grid, 100,00, goes along as totalMostrado. Capturing with [=] copies
    // the keys and the total, so the action cannot pick up a later value by reference.
    const Leitura baixar = [](db::Database& e, const K& k) -> AcaoEstacao {
        const Currency total = ResumirSelecao(e, {k.aberto}, {}).total;
        return [=](db::Database& b) {
            OpcoesBaixa o;
            o.hoje = kHojeEstacoes;
            o.totalMostrado = total;
            BaixarTitulos(b, {k.aberto}, TestFixture::baixa(10000), o);
        };
    };
    // 60,00 of a 100,00 title. A second partial payment might look plausible in itself, but it
    // rests on a total read before the first one, so it has to be refused too.
    const Leitura baixarParcial = [](db::Database& e, const K& k) -> AcaoEstacao {
        const Currency total = ResumirSelecao(e, {k.aberto}, {}).total;
        return [=](db::Database& b) {
            OpcoesBaixa o;
            o.hoje = kHojeEstacoes;
            o.totalMostrado = total;
            BaixarTitulos(b, {k.aberto}, TestFixture::baixa(6000), o);
        };
    };
    // The check for a blocked reversal runs at reading time, when the title is still settled, and
    // passes at both workstations. The refusal must therefore come from EstornarTitulos itself.
    const Leitura estornar = [](db::Database& e, const K& k) -> AcaoEstacao {
        EXPECT_FALSE(EstornoImpedido(e, {k.baixado}));
        return [=](db::Database& b) { EstornarTitulos(b, {k.baixado}, false, QStringLiteral("engano"), QStringLiteral("NF3")); };
    };
    // The whole title is carried as a copy, together with the number of interest titles that
    // existed when it was read. An interest title added in between makes that count out of date.
    const Leitura juros = [](db::Database& e, const K& k) -> AcaoEstacao {
        const Titulo t = *LerTitulo(e, k.aberto);
        ParametrosJuros p;
        p.percentual = 2;
        p.valor = Currency::fromCents(150);
        p.vencimento = QDate(2026, 7, 1);
        p.emissao = kHojeEstacoes;
        p.jurosVistos = ContarTitulosJuros(e, t);
        return [=](db::Database& b) { AtualizacaoTitulo(b, t, p); };
    };
    // A discount of 10,00 on account 3.9, sent with the value of 100,00 that was on screen.
    const Leitura desconto = [](db::Database& e, const K& k) -> AcaoEstacao {
        AjusteTitulo a;
        a.valor = Currency::fromInt(10);
        a.motivo = QStringLiteral("pontualidade");
        a.desconto = true;
        a.planoContas = QStringLiteral("3.9");
        a.valorVisto = LerTitulo(e, k.aberto)->dinheiro(QStringLiteral("Valor"));
        return [=](db::Database& b) { AcrescimoDesconto(b, k.aberto, a, kHojeEstacoes); };
    };
    // Zero means that none of the selected titles had been returned yet. Both workstations see
    // zero, because both read before the first one acts.
    const Leitura devolverCheque = [](db::Database& e, const K& k) -> AcaoEstacao {
        EXPECT_EQ(PrimeiroDevolvido(e, {k.baixado}), 0);
        return [=](db::Database& b) {
            DevolverCheques(b, {k.baixado}, false, DevolucaoCheque{kHojeEstacoes, QStringLiteral("02"), QString()});
        };
    };
    // 50,00 + 50,00 matches the 100,00 read into valorVisto. The parts were worked out from that
    // value, so they hold just as long as it does.
    const Leitura parcelar = [](db::Database& e, const K& k) -> AcaoEstacao {
        OpcoesParcelamento o;
        o.hoje = kHojeEstacoes;
        o.valorVisto = LerTitulo(e, k.aberto)->dinheiro(QStringLiteral("Valor"));
        Parcela p1, p2;
        p1.vencimento = QDate(2026, 7, 2);
        p1.valor = Currency::fromInt(50);
        p2.vencimento = QDate(2026, 8, 2);
        p2.valor = Currency::fromInt(50);
        return [=](db::Database& b) { GravarParcelamento(b, k.aberto, {p1, p2}, o); };
    };
    // The view carries the key and the Origem text as read. The result is compared at the first
    // workstation; at the second the call throws before there is a result to compare.
    const Leitura desfazerParcelamento = [](db::Database& e, const K& k) -> AcaoEstacao {
        const FonteVista vista{k.parcelado, LerTitulo(e, k.parcelado)->texto(QStringLiteral("Origem"))};
        return [=](db::Database& b) { EXPECT_EQ(DesfazerParcelamento(b, k.parcelado, vista), ResultadoDesfazer::Desfeito); };
    };
    // Reads nothing: the window passes just the keys. With no seen value to compare, the refusal
    // has to come from the stored state of the titles.
    const Leitura unificar = [](db::Database&, const K& k) -> AcaoEstacao {
        return [=](db::Database& b) {
            OpcoesUnificacao o;
            o.hoje = kHojeEstacoes;
            UnificarTitulos(b, {k.aberto, k.outro}, QDate(2026, 7, 17), o);
        };
    };
    // The view is taken from one source title while the undo is asked for through the other, so it
    // also covers undoing from a title different from the one that was read.
    const Leitura desfazerUnificacao = [](db::Database& e, const K& k) -> AcaoEstacao {
        const FonteVista vista{k.unificadoA, LerTitulo(e, k.unificadoA)->texto(QStringLiteral("Origem"))};
        return [=](db::Database& b) { EXPECT_EQ(DesfazerUnificacao(b, k.unificadoB, vista), ResultadoDesfazer::Desfeito); };
    };
    // The new value is chosen to differ from the stored one, 01 becoming 02, so the first change
    // really writes. The second workstation then asks for 02 as well and is still refused, since
    // it saw 01.
    const Leitura portador = [](db::Database& e, const K& k) -> AcaoEstacao {
        const ValoresVistos v = LerValoresVistos(e, {k.aberto, k.outro}, QStringLiteral("Portador"));
        const QString novo = LerTitulo(e, k.aberto)->texto(QStringLiteral("Portador")) == u"01" ? QStringLiteral("02") : QStringLiteral("01");
        return [=](db::Database& b) { AlterarPortador(b, {k.aberto, k.outro}, novo, QString(), v); };
    };
    // Same pattern with one title: 01 was seen, 02 is written, and the second request still
    // carries 01 as the seen value.
    const Leitura tipoRecebimento = [](db::Database& e, const K& k) -> AcaoEstacao {
        const ValoresVistos v = LerValoresVistos(e, {k.aberto}, QStringLiteral("Tipo"));
        return [=](db::Database& b) { AlterarTipoRecebimento(b, {k.aberto}, QStringLiteral("02"), v); };
    };
    // The seen value here is the sending date, 10 June 2026.
    const Leitura cancelarCobranca = [](db::Database& e, const K& k) -> AcaoEstacao {
        const ValoresVistos v = LerValoresVistos(e, {k.enviado}, QStringLiteral("Cobranca"));
        return [=](db::Database& b) { CancelarCobranca(b, {k.enviado}, v); };
    };
    // The title must still count as a pending one at reading time, which depends on the stock row
    // that preparar() writes.
    const Leitura desfazerPendencia = [](db::Database& e, const K& k) -> AcaoEstacao {
        EXPECT_TRUE(EhPendencia(e, k.pendencia));
        return [=](db::Database& b) { DesfazerPendencia(b, k.pendencia); };
    };
    // The face value seen is 100,00 and the net amount 95,00, leaving 5,00 of discount, with 4.1
    // as the expense account. As in the undo rows, the result is compared just where the call does
    // not throw.
    const Leitura venderCredito = [](db::Database& e, const K& k) -> AcaoEstacao {
        OpcoesVendaCredito o;
        o.faceVista = SomaTitulos(e, {k.aberto});
        ParametrosVendaCredito p;
        p.data = kHojeEstacoes;
        p.operacaoCompra = QStringLiteral("02");
        p.operacaoCredito = QStringLiteral("01");
        p.despesa = QStringLiteral("4.1");
        p.liquido = Currency::fromInt(95);
        return [=](db::Database& b) { EXPECT_EQ(VenderCredito(b, {k.aberto}, p, o), ResultadoVendaCredito::Vendido); };
    };
    // The value is read with plain SQL and converted by fromDb for the backend in use, then sent
    // as totalMostrado with the usual settlement parameters.
    const Leitura baixarContrato = [](db::Database& e, const K& k) -> AcaoEstacao {
        db::sql::Statement q = db::sql::exec(e, QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = ?"), {k.contrato});
        EXPECT_TRUE(q->next());
        ParametrosBaixaContrato p = TestFixture::baixaContrato();
        p.totalMostrado = Currency::fromRaw(db::sql::fromDb(e.backend(), db::FieldType::Money, q->value(0)).toLongLong());
        return [=](db::Database& b) { BaixarContratos(b, {k.contrato}, p); };
    };
    // Carries the key alone, so a second reversal has to be recognised from the contract's stored
    // state.
    const Leitura estornarContrato = [](db::Database&, const K& k) -> AcaoEstacao {
        return [=](db::Database& b) { EstornarContrato(b, k.contratoBaixado); };
    };
    const Leitura unificarContratos = [](db::Database&, const K& k) -> AcaoEstacao {
        return [=](db::Database& b) {
            UnificarContratos(b, k.contrato, {k.contrato, k.contratoOutro}, QDate(2026, 7, 15), kHojeEstacoes);
        };
    };
    // 15,00 applied on a contract seen at 100,00.
    const Leitura ajustarContrato = [](db::Database& e, const K& k) -> AcaoEstacao {
        db::sql::Statement q = db::sql::exec(e, QStringLiteral("SELECT Valor FROM Contratos WHERE Chave2 = ?"), {k.contrato});
        EXPECT_TRUE(q->next());
        const Currency visto = Currency::fromRaw(db::sql::fromDb(e.backend(), db::FieldType::Money, q->value(0)).toLongLong());
        return [=](db::Database& b) { AjustarValorContrato(b, k.contrato, Currency::fromInt(15), false, visto); };
    };

    // `nome` goes into the failure trace. `primeira` and `segunda` may be the same Leitura, since
    // each call reads anew on its own connection.
    struct Caso {
        const char* nome;
        Leitura primeira, segunda;
    };
    // The first rows repeat one operation at both workstations. The last ones mix two, so that a
    // check limited to its own operation is not enough: after a 10,00 discount, for example, the
    // settlement still carries the 100,00 its window showed.
    const Caso casos[] = {
        {"baixa", baixar, baixar},
        {"baixa parcial", baixarParcial, baixarParcial},
        {"estorno", estornar, estornar},
        {"título de juros", juros, juros},
        {"acréscimo / desconto", desconto, desconto},
        {"cheque devolvido", devolverCheque, devolverCheque},
        {"parcelamento", parcelar, parcelar},
        {"desfazer parcelamento", desfazerParcelamento, desfazerParcelamento},
        {"unificação", unificar, unificar},
        {"desfazer unificação", desfazerUnificacao, desfazerUnificacao},
        {"portador", portador, portador},
        {"tipo de recebimento", tipoRecebimento, tipoRecebimento},
        {"cancelar cobrança", cancelarCobranca, cancelarCobranca},
        {"desfazer pendência", desfazerPendencia, desfazerPendencia},
        {"venda de crédito", venderCredito, venderCredito},
        {"baixa de contrato", baixarContrato, baixarContrato},
        {"estorno de contrato", estornarContrato, estornarContrato},
        {"unificação de contratos", unificarContratos, unificarContratos},
        {"acréscimo em contrato", ajustarContrato, ajustarContrato},
        // One workstation acts, the other does something else to the same title.
        {"baixa, depois venda de crédito", baixar, venderCredito},
        {"venda de crédito, depois baixa", venderCredito, baixar},
        {"desconto, depois baixa do valor visto", desconto, baixar},
        {"baixa, depois título de juros", baixar, juros},
        {"baixa, depois parcelamento", baixar, parcelar},
        {"parcelamento, depois unificação", parcelar, unificar},
        {"baixa, depois portador", baixar, portador},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const K k = this->preparar();
        // The second workstation's window reads first; then the first acts.
        const AcaoEstacao segunda = c.segunda(*this->outra, k);
        // Reads and acts in one step, after the second workstation has read. Swapping this with
        // the line above would give the second one fresh values, and there would be nothing stale
        // to refuse.
        c.primeira(this->d, k)(this->d);
        // Taken between the two actions, so it holds the first one's writes and nothing of the
        // second's.
        const QStringList depoisDaPrimeira = this->foto();
        // Another exception type is not caught and fails the test. A missing refusal is recorded
        // without leaving the loop, so the tables are still compared and the remaining rows still
        // run.
        try {
            segunda(*this->outra);
            ADD_FAILURE() << "a segunda estação não foi recusada";
        } catch (const db::Stale& e) {
            EXPECT_EQ(e.mensagem(), db::staleMessage());
        }
        EXPECT_EQ(this->foto(), depoisDaPrimeira);
    }
}

TYPED_TEST(DuasEstacoesCAR, TheSameTitleSettledAtTwoWorkstationsIsReceivedOnce)
{
    ASSERT_TRUE(this->outra);
    const TitulosDasEstacoes k = this->preparar();
    // preparar() settles NF3, which leaves its own entry in Caixa. Emptying the table lets the
    // count and the sum below speak for this one title.
    this->exec("DELETE FROM Caixa");
    // Both grids show the title open at 100,00.
    const Currency vistoPelaSegunda = ResumirSelecao(*this->outra, {k.aberto}, {}).total;
    OpcoesBaixa o;
    o.hoje = kHojeEstacoes;
    o.totalMostrado = ResumirSelecao(this->d, {k.aberto}, {}).total;
    BaixarTitulos(this->d, {k.aberto}, TestFixture::baixa(10000), o);
    // The same options are reused, but with the total the second grid read before the settlement.
    // It is also 100,00, so the two requests are identical.
    o.totalMostrado = vistoPelaSegunda;
    EXPECT_THROW(BaixarTitulos(*this->outra, {k.aberto}, TestFixture::baixa(10000), o), db::Stale);
    // Had both settlements gone through, there would be two entries adding up to 200,00.
    EXPECT_EQ(this->contar("SELECT COUNT(*) FROM Caixa"), 1);
    EXPECT_EQ(this->somaCaixa(), Currency::fromInt(100));
}

// Through the windows: a contract title deleted or its value posted from the
// contracts window after the other workstation settled it, and a nosso
// número typed in the receivables window after the other typed one. The
// clerk reads the message, nothing is written, the window shows the stored row.
TYPED_TEST(DuasEstacoesCAR, PelasJanelasOContratoBaixadoEONossoNumeroDigitadoNaOutraEstacaoFicam)
{
    ASSERT_TRUE(this->outra);
    RespostasRoteirizadas respostas;
    // Questions the windows ask are answered Sim by default, so no dialog waits for a clerk.
    respostas.padrao(ui::Botao::Sim);
    // Finds a button by object name. findChild gives null when no child has that name, so the
    // names in the rows must match those in the window.
    auto botao = [](TFContratos& w, const char* nome) { return w.findChild<QToolButton*>(QLatin1String(nome)); };
    struct Caso {
        const char* acao;
        // `comecar` runs before the other workstation settles the contract, `terminar` after it.
        // Deleting needs no preparation, so its `comecar` is empty; the loop tests for that
        // because calling an empty std::function throws.
        std::function<void(TFContratos&)> comecar, terminar;
    };
    const Caso casos[] = {
        {"excluir o contrato que a outra baixou", {}, [&](TFContratos& w) { botao(w, "BExcluir")->click(); }},
        {"gravar o valor do contrato que a outra baixou",
         [&](TFContratos& w) {
             botao(w, "BAlterar")->click();
             // An ASSERT inside a lambda leaves just the lambda: the value is then not typed, but
             // the row goes on to its remaining checks.
             ASSERT_EQ(w.TContratos.state(), db::State::Edit);
             w.TContratos.FieldByName(QStringLiteral("Valor")).SetValue(120);
         },
         [&](TFContratos& w) { botao(w, "BGravar")->click(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.acao);
        const TitulosDasEstacoes k = this->preparar();
        TFContratos w(this->d);
        ASSERT_TRUE(janelateste::Abrir(w));
        // The cursor is placed while the contract is still open, so the window holds the old row
        // when the other workstation settles it.
        ASSERT_TRUE(w.TContratos.Locate(QStringLiteral("Chave2"), k.contrato));
        if (c.comecar) c.comecar(w);
        BaixarContratos(*this->outra, {k.contrato}, TestFixture::baixaContrato());
        const QStringList antes = this->foto();
        // Forgets the texts gathered so far, so the message found below must come from the last
        // step.
        respostas.limpar();
        c.terminar(w);
        EXPECT_EQ(this->foto(), antes);
        EXPECT_TRUE(respostas.textos().contains(db::staleMessage())) << respostas.textos().join(u" / ").toStdString();
        // The refused edit is dropped, and the table does not stay in Edit with 120 pending.
        EXPECT_EQ(w.TContratos.state(), db::State::Browse);
        // The open view no longer shows the settled title.
        EXPECT_FALSE(w.TContratos.Locate(QStringLiteral("Chave2"), k.contrato));
    }

    // Ctrl+N: "222" typed over the list's empty number after the other
    // workstation typed "111".
    const TitulosDasEstacoes k = this->preparar();
    TFCARBaixa w(this->d, nullptr, kHojeEstacoes);
    ASSERT_TRUE(janelateste::Abrir(w));
    w.Reabrir(k.aberto);
    ASSERT_EQ(w.TituloAtual(), k.aberto);
    // The null QVariant is the number seen, matching a title written without NossoNumero. The
    // first write therefore passes, and it makes the window's empty number out of date.
    GravarNossoNumeroDigitado(*this->outra, k.aberto, QStringLiteral("111"), QVariant());
    const QStringList antes = this->foto();
    respostas.limpar();
    // Scripted after limpar(): the prompt opened by the next line gets OK with "222" as its text.
    respostas.responder(ui::Botao::OK, QStringLiteral("222"));
    w.Item("InserirNossoNumero")->trigger();
    EXPECT_EQ(this->foto(), antes);
    EXPECT_EQ(this->valor("SELECT NossoNumero FROM CAReceber WHERE Chave2 = ?", {k.aberto}).toString(), u"111");
    EXPECT_TRUE(respostas.textos().contains(db::staleMessage())) << respostas.textos().join(u" / ").toStdString();
    // The list has to be read again after the refusal, since it was opened before "111" was
    // stored.
    EXPECT_EQ(w.QCAR.FieldByName(QStringLiteral("NossoNumero")).AsString(), u"111");

    // The commission typed while the other workstation settled the title:
    // its dialog was opened on the open title.
    const qint64 titulo = this->preparar().aberto;
    // preparar() has just rewritten the tables under the open window, so it must be reopened on
    // the new key.
    w.Reabrir(titulo);
    ASSERT_EQ(w.TituloAtual(), titulo);
    // Filled inside the hook, because the other workstation acts while the dialog is open. If the
    // hook did not run, this would stay empty and the comparison with the tables would fail.
    QStringList antesComissao;
    // Stands in for showing the dialog. It receives the dialog already built from the open title,
    // settles the title on the other connection, and then types the commission and confirms, which
    // puts the commit between reading and writing.
    w.ExecutarEditarComissao = [&](TFEditarComissao& dlg) {
        OpcoesBaixa o;
        o.hoje = kHojeEstacoes;
        BaixarTitulos(*this->outra, {titulo}, TestFixture::baixa(10000), o);
        antesComissao = this->foto();
        respostas.limpar();
        dlg.dbedtComissao->setText(QStringLiteral("4"));
        dlg.BitBtn1Click();
        // Tells the window whether the dialog was accepted, as running it modally would.
        return dlg.result() == QDialog::Accepted;
    };
    w.Item("EditarComissao")->trigger();
    EXPECT_EQ(this->foto(), antesComissao);
    // titulo() does not set this column, so null shows that the typed 4 was not stored.
    EXPECT_TRUE(this->valor("SELECT ComissVendedor FROM CAReceber WHERE Chave2 = ?", {titulo}).isNull());
    EXPECT_TRUE(respostas.textos().contains(db::staleMessage())) << respostas.textos().join(u" / ").toStdString();
}

}  // namespace
