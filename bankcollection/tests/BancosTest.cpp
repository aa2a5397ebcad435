// The bank table: an account names the same bank for the slips, the
// remittance and the return files, whichever way the clerk typed its
// description: the registered name, its upper-case form, the name without
// accents or the company's "S.A.", or the bank's clearing code before it.
#include "bankcollection/Bancos.h"
#include "bankcollection/Boleto.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/Retorno.h"
#include "bankcollection/RetornoCobrancaBanco.h"
#include "bankcollection/TabelasCobranca.h"
#include "core/testsupport/BancoAplicacao.h"
#include "finance/TabelasFinanceiro.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lower case, accents left out ("banco itau s.a.").
QString minusculaSemAcento(const QString& t)
{
    // Form D splits a letter such as "ú" into "u" and a combining mark. The mark falls in
    // Mark_NonSpacing and is dropped, so "Itaú S.A." becomes "itau s.a.". Without the
    // normalization the accented letter is one character and would pass through with its accent.
    QString r;
    for (QChar c : t.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) r += c.toLower();
    return r;
}

// The account of the slips of every bank here: numbers every bank's free
// field reads.
ContaCobranca contaTabelaBancos(const QString& descricao)
{
    // The description is the one field that varies between two calls, so any difference between
    // two readings comes from how the bank's name was typed.
    ContaCobranca k;
    k.Operacao = QStringLiteral("05");
    k.Descricao = descricao;
    k.Agencia = QStringLiteral("0730");
    k.DGAgencia = QStringLiteral("1");
    k.CC = QStringLiteral("03511");
    k.DGCC = QStringLiteral("0");
    k.Carteira = QStringLiteral("109");
    k.Convenio = QStringLiteral("1234567");
    k.NN = 41;
    return k;
}

// leituraTabelaBancos fills this by position. The three flags share a type, as do the two
// families, so a change of order here must be repeated in its return statement or the values swap
// silently.
struct LeituraTabelaBancos {
    Banco banco;                               // of the receivables slip
    bool receber, frete, contrato;             // the slip printers print it
    retorno::Familia familiaReceber, familiaContratos;
    QString codigoRetorno;
};

// What the slip printers and the return reader make of a description.
LeituraTabelaBancos leituraTabelaBancos(const QString& descricao)
{
    // One account and one título without a stored number go through the three slip builders, so
    // their answers can be compared.
    const ContaCobranca k = contaTabelaBancos(descricao);
    TituloBoleto t;
    t.Emissao = QDate(2026, 12, 1);
    t.Vencimento = QDate(2027, 1, 10);
    // This asks whether the builder knows the bank, not whether the slip is complete: any other
    // error, such as one about a number, still counts as printable.
    const auto imprime = [](const DadosBoleto& d) { return !d.Erro.startsWith(u"Banco não suportado"); };
    const Currency valor = Currency::fromInt(100);
    const DadosBoleto receber = MontarBoleto(k, t, valor, t.Vencimento);
    // The return family is asked once per window because the answer takes the window as input; a
    // spelling that went wrong for contracts alone would otherwise stay hidden.
    return {receber.banco,
            imprime(receber),
            imprime(MontarBoletoFrete(k, t, QStringLiteral("123"), valor, t.Vencimento)),
            imprime(MontarBoletoContrato(k, t, valor, t.Vencimento)),
            retorno::FamiliaDaConta(k, receivables::JanelaCobranca::Receber),
            retorno::FamiliaDaConta(k, receivables::JanelaCobranca::Contratos),
            retorno::CodigoBancoRetorno(k)};
}

}

TEST(Bancos, CadaGrafiaDaOMesmoBancoNoBoletoNaRemessaENoRetorno)
{
    // Table entries may share a clearing code. This set remembers the codes of earlier entries, so
    // the code spelling is tried for the first holder and skipped for later ones.
    QSet<QString> codigosVistos;
    for (const DadosBanco& d : TabelaBancos()) {
        // For a name like "Banco Itaú S.A." this yields "BANCO ITAÚ S.A." and "banco itau s.a.";
        // the spellings listed in the table entry itself are appended next.
        QStringList grafias = {d.nome.toUpper(), minusculaSemAcento(d.nome)};
        grafias += d.grafias;
        // The code alone names the first bank that has it.
        if (!d.codigo.isEmpty() && !codigosVistos.contains(d.codigo))
            grafias << d.codigo + QStringLiteral(" - cobrança");
        // The insert follows the check, otherwise an entry would find its own code already seen
        // and its code spelling would not be tested. An empty code may enter the set too, which is
        // harmless because the check tests for empty first.
        codigosVistos.insert(d.codigo);
        // The reading of the registered name is the yardstick for the other spellings of the same
        // entry.
        const LeituraTabelaBancos exato = leituraTabelaBancos(d.nome);
        EXPECT_EQ(ReconhecerBanco(d.nome), d.banco) << d.nome.toStdString();
        // A bank without slip data is still recognised by name, but the slip builder must then
        // leave Nenhum in the result and refuse it as unsupported.
        EXPECT_EQ(exato.banco, d.boleto ? d.banco : Banco::Nenhum) << d.nome.toStdString();
        EXPECT_EQ(exato.receber, d.boleto.has_value()) << d.nome.toStdString();
        for (const QString& g : grafias) {
            const std::string caso = d.nome.toStdString() + " / " + g.toStdString();
            EXPECT_EQ(ReconhecerBanco(g), d.banco) << caso;
            // Freight, contract, return families and return code have no expected value taken from
            // the table; what is required is that they agree with the registered name's reading.
            const LeituraTabelaBancos lida = leituraTabelaBancos(g);
            EXPECT_EQ(lida.banco, exato.banco) << caso;
            EXPECT_EQ(lida.receber, exato.receber) << caso;
            EXPECT_EQ(lida.frete, exato.frete) << caso;
            EXPECT_EQ(lida.contrato, exato.contrato) << caso;
            EXPECT_EQ(lida.familiaReceber, exato.familiaReceber) << caso;
            EXPECT_EQ(lida.familiaContratos, exato.familiaContratos) << caso;
            EXPECT_EQ(lida.codigoRetorno, exato.codigoRetorno) << caso;
        }
        // Every remittance the bank takes has its writer.
        for (const RemessaBanco& r : d.remessas) {
            // The writer factory is tested for presence before it is called, since calling an
            // empty one would end the test run instead of reporting the bank and layout.
            EXPECT_TRUE(r.escritor && r.escritor()) << d.nome.toStdString() << " " << r.layout.toStdString();
            // The comparison is by address, so the lookup must return this very table entry and
            // not an equal copy. Two entries of one bank with the same layout and window would
            // therefore fail here for one of them.
            EXPECT_EQ(RemessaDoBanco(d.banco, r.layout, r.janela), &r) << d.nome.toStdString();
        }
    }
    // What names no bank stays no bank.
    for (const char* outro : {"Caixa", "Itaú", "Banco do Brasil - ag. centro", "Caixa Economica", "3410 Conta", ""})
        EXPECT_EQ(ReconhecerBanco(QString::fromUtf8(outro)), Banco::Nenhum) << outro;
}

// --- The three routines on a database, an Itaú account typed four ways ---------

template <class B>
class BancoNasTresRotinas : public coreteste::BancoAplicacao<B> {
protected:
    BancoNasTresRotinas()
        : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, finance::DeclararTabelas,
                                        stock::DeclararTabelas, bankcollection::DeclararTabelas},
                                       true)
    {
    }

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the database is used.
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid() && entrada.isValid());
        this->Entrar(QStringLiteral("MARIA"));
        this->inserir(QStringLiteral("Cad_Empresa"), {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")},
                                                      {"CGC", QStringLiteral("98.765.432/0001-10")}});
        this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", QStringLiteral("00001")}, {"Nome", QStringLiteral("Cliente Um")},
                                                       {"CGC", QStringLiteral("12.345.678/0001-90")}, {"Taxa", 2.0}});
        // One account per spelling, codes "05" to "08", with equal agency, account number,
        // carteira and counter. That equality is what lets the test compare the files of the four
        // accounts byte for byte.
        for (int i = 0; i < grafias.size(); ++i) {
            const QString op = operacao(i);
            this->inserir(QStringLiteral("Operacoes"),
                          {{"Operacao", op}, {"Descricao", grafias[i]}, {"Agencia", QStringLiteral("0730")},
                           {"CC", QStringLiteral("03511")}, {"DGCC", QStringLiteral("0")}, {"Carteira", QStringLiteral("109")},
                           {"NN", 41}, {"PreImpresso", QStringLiteral("F")}, {"Cartorio", QStringLiteral("F")},
                           {"DiasProtesto", 5}, {"SequencialCNAB", 0}});
            // The four títulos repeat the same key, document, dates and amount, and differ in the
            // bearer alone, so each account has exactly one título to send.
            this->inserir(QStringLiteral("CAReceber"),
                          {{"Chave", QStringLiteral("000100")}, {"Documento", QStringLiteral("NF-77")},
                           {"Cliente", QStringLiteral("00001")}, {"Emissao", QDate(2026, 12, 1)},
                           {"Vencimento", QDate(2027, 1, 10)}, {"Valor", 1234.5}, {"Valor2", 1234.5}, {"Portador", op}});
        }
    }

    // Index 0 gives "05" and index 3 gives "08", padded to two digits. SetUp and the test both
    // call this, so the accounts inserted and the accounts used stay the same.
    static QString operacao(int i) { return QStringLiteral("%1").arg(i + 5, 2, 10, QLatin1Char('0')); }

    // A file that cannot be opened reads as empty. Two missing files would then compare equal,
    // which is why the first pass also checks the line counts.
    QByteArray ler(const QString& caminho) const
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The least window the return routine can run on: it declares itself the receivables window,
    // has no parent widget, and ignores requests to show or reload.
    class JanelaBancoTabela : public receivables::JanelaCobrancaAutomatica {
    public:
        receivables::JanelaCobranca Tipo() const override { return receivables::JanelaCobranca::Receber; }
        QWidget* Pai() override { return nullptr; }
        void MostrarEmAberto() override {}
        receivables::VisaoCobranca Visao() const override { return {}; }
        void Recarregar() override {}
    } janela;

    // The registered name first.
    const QStringList grafias = {u"Banco Itaú S.A."_qs, u"Banco Itau"_qs, u"341 - Itaú"_qs, u"BANCO ITAÚ S.A."_qs};
    // The remittances and the return's list are written to the first folder. The second is handed
    // over as the input folder, while the file itself is picked by the hook from the test data.
    QTemporaryDir saida, entrada;
    RespostasRoteirizadas respostas;
};

TYPED_TEST_SUITE(BancoNasTresRotinas, bancoteste::Todos);

TYPED_TEST(BancoNasTresRotinas, ItauDigitadoDeQuatroFormas)
{
    // Filled by the pass with the registered name and compared against by the three passes after
    // it.
    QByteArray remessaExata, listaExata;
    QString codigoBarrasExato;
    for (int i = 0; i < this->grafias.size(); ++i) {
        const QString op = this->operacao(i);
        const std::string caso = this->grafias[i].toStdString();

        // The slip: Itaú's free field and bar code.
        QString erro;
        // The account comes back from the database here, so the spelling is tested as stored, not
        // as a literal handed straight to the slip builder.
        const std::optional<ContaCobranca> conta = LerContaCobranca(this->d.connection(), op, &erro);
        ASSERT_TRUE(conta) << erro.toStdString();
        TituloBoleto t;
        t.Vencimento = QDate(2027, 1, 10);
        const DadosBoleto boleto = MontarBoleto(*conta, t, Currency::fromCents(123450), t.Vencimento);
        EXPECT_EQ(boleto.Erro, QString()) << caso;
        EXPECT_EQ(boleto.banco, Banco::Itau) << caso;

        // The remittance: Itaú's 400-column file under Itaú's name.
        remessa::ParametrosRemessa p;
        p.Operacao = op;
        p.Carteira = QStringLiteral("109");
        p.Layout = QStringLiteral("CBR454");
        p.DataLimite = QDate(2026, 12, 14);
        // Today and the output folder are fixed, because the file name carries the day: account
        // "05" on 14 December gives "Cb051412.txt".
        remessa::OpcoesRemessa o;
        o.hoje = QDate(2026, 12, 14);
        o.pasta = this->saida.path();
        const remessa::ResultadoRemessa r = remessa::ExecutarRemessaReceber(this->d, p, receivables::VisaoCobranca(), o);
        ASSERT_TRUE(r.ok) << caso << ": " << r.mensagem.toStdString();
        EXPECT_EQ(QFileInfo(r.arquivo).fileName(), QStringLiteral("Cb%1%2.txt").arg(op, u"1412"_qs)) << caso;

        // The return: Itaú's CNAB 400 file read for the account.
        this->respostas.limpar();
        // The hooks stand in for the clock and the two dialogs, so the run needs no one at the
        // screen. The account code is captured by value and belongs to this pass.
        RetornoCobrancaBanco ret(this->d, [this] { return this->saida.path(); }, [this] { return this->entrada.path(); });
        ret.hoje = [] { return QDate(2026, 12, 14); };
        ret.escolherConta = [op](QWidget*) { return std::optional<QString>(op); };
        ret.escolherArquivo = [](QWidget*, const QString&) { return QStringLiteral(TEST_DATA_DIR "/CNAB400ITAU.RET"); };
        ret.Executar(this->janela);
        // No title of this account is in the file: its records are named as not found.
        ASSERT_EQ(this->respostas.textos().size(), 1) << caso;
        EXPECT_TRUE(this->respostas.ultimo().startsWith(retorno::InicioMensagemNaoAplicados)) << caso;
        const QByteArray lista = this->ler(QDir(this->saida.path()).filePath(retorno::NomeLista(op, QDate(2026, 12, 14))));

        // The first pass sets the reference and leaves before the comparisons, which would
        // otherwise compare it with itself.
        if (i == 0) {
            remessaExata = this->ler(r.arquivo);
            listaExata = lista;
            codigoBarrasExato = boleto.CodigoBarras;
            // Each account has one título, and a CNAB 400 file puts a header before the records
            // and a trailer after them, hence three line ends.
            EXPECT_EQ(remessaExata.count('\n'), 3);
            EXPECT_GT(lista.count('\n'), 50);
            continue;
        }
        // Byte equality also means that the account code, which differs from pass to pass, shows
        // up in the file name and not in the contents.
        EXPECT_EQ(this->ler(r.arquivo), remessaExata) << caso;
        EXPECT_EQ(lista, listaExata) << caso;
        EXPECT_EQ(boleto.CodigoBarras, codigoBarrasExato) << caso;
    }
}
