// The remittance of contract titles on every back-end: which titles a run
// sends (open, of the account, not sent or sent today, due up to the
// cut-off or issued on it, within the window's filters, in its order), the
// whole Inter file against the hand-written one, the Banco do Brasil
// numbers from run to run, the stamp of exactly the titles written, the
// counters a failed run leaves alone, and "Cobrança automática" clicked in
// the contracts window.
#include "bankcollection/TabelasCobranca.h"
#include "bankcollection/CobrancaAutomaticaBanco.h"
#include "bankcollection/ExecucaoRemessa.h"
#include "bankcollection/UConfOperacao3.h"
#include "bankcollection/tests/FixturaCobranca.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/testsupport/BancoAplicacao.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "receivables/TabelasReceber.h"
#include "receivables/UContratos.h"
#include "sales/TabelasVendas.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace remessa;

namespace {

const QDate kHojeContratos(2026, 12, 14);

QByteArray lerRemessaContratos(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

template <class B>
class RemessaContratos : public coreteste::BancoAplicacao<B> {
protected:
    RemessaContratos() : coreteste::BancoAplicacao<B>({receivables::DeclararTabelas, sales::DeclararTabelas, bankcollection::DeclararTabelas}) {}

    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(saida.isValid());
        ASSERT_TRUE(trabalho.isValid());
        config::DefinirPastaTrabalho(trabalho.path());
        this->inserir(QStringLiteral("Cad_Empresa"),
                      {{"RazaoSocial", QStringLiteral("Transportadora Exemplo Ltda")}, {"Sigla", QStringLiteral("TEX")},
                       {"CGC", QStringLiteral("98.765.432/0001-10")}, {"Endereco", QStringLiteral("Rua das Acácias, 45")},
                       {"CEP", QStringLiteral("13010-000")}, {"Cidade", QStringLiteral("Campinas")}, {"PercentualMulta", 2.0},
                       {"MensDuplicata1", QStringLiteral("Nao receber apos 30 dias")},
                       {"MensDuplicata2", QStringLiteral("Juros de mora conforme contrato")},
                       {"MensDuplicata3", QStringLiteral("Duvidas: (11) 5555-0000")}});
        this->exec(QStringLiteral("UPDATE ECF SET SequencialBB = '41', SeqArquivoBBV = 41"));
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("02")}, {"Descricao", QStringLiteral("Banco do Brasil")},
                       {"Agencia", QStringLiteral("2145")}, {"DGAgencia", QStringLiteral("1")},
                       {"CC", QStringLiteral("5451442")}, {"DGCC", QStringLiteral("3")},
                       {"Convenio", QStringLiteral("235418")}, {"Carteira", QStringLiteral("017")},
                       {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}, {"SequencialCNAB", 50}});
        this->inserir(QStringLiteral("Operacoes"),
                      {{"Operacao", QStringLiteral("25")}, {"Descricao", QStringLiteral("Inter")}, {"Agencia", QStringLiteral("0001")},
                       {"DGAgencia", QStringLiteral("0")}, {"CC", QStringLiteral("123456789")}, {"DGCC", QStringLiteral("0")},
                       {"Carteira", QStringLiteral("1")}, {"Cartorio", QStringLiteral("T")}, {"DiasProtesto", 5}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("20")}, {"Descricao", QStringLiteral("Banco Safra S. A.")}});
        this->inserir(QStringLiteral("Operacoes"), {{"Operacao", QStringLiteral("05")}, {"Descricao", QStringLiteral("Conciliadora")}});
        cliente("00001", "Açougue e Mercearia São João Ltd ME", "", "12.345.678/0001-90", 3, "Rua Ébano, 10", "Centro", "12245-000",
                "São Paulo", "sp");
        cliente("00002", "Maria da Conceição", "F", "123.456.789-09", 0, "RUA A, 10", "Jardim", "13010-000", "SÃO PAULO", "SP");
        cliente("00003", "Empresa Três", "J", "11.222.333/0001-81", 2.5, "RUA A, 10", "Vila Nova Esperanca", "01001-000",
                "SÃO PAULO", "SP");
        // The Inter titles, keys as the hand-written file carries them.
        contrato(501, "25", "c-1", "00001", 30000, QDate(2025, 12, 31), {});
        contrato(502, "25", "c-2", "00002", 15000, QDate(2026, 1, 10), {});
        contrato(503, "25", "c-3", "00003", 123456, QDate(2026, 2, 15), {});
        // Banco do Brasil: three to send, the last one sent earlier today.
        contrato(601, "02", "CT-1", "00001", 100000, QDate(2026, 12, 5), {});
        contrato(602, "02", "ct-2", "00002", 37500, QDate(2026, 12, 10), {});
        contrato(603, "02", "CT-3", "00003", 150, QDate(2026, 12, 8), {{"Cobranca", kHojeContratos}});
        // Never sent: due after the cut-off, settled, of another bearer,
        // sent on an earlier day.
        contrato(604, "02", "N1", "00001", 5000, QDate(2026, 12, 11), {});
        contrato(605, "02", "N2", "00001", 5000, QDate(2026, 12, 1), {{"Recebimento", QDate(2026, 12, 2)}});
        contrato(606, "20", "N3", "00001", 5000, QDate(2026, 12, 1), {});
        contrato(607, "02", "N4", "00001", 5000, QDate(2026, 12, 1), {{"Cobranca", QDate(2026, 12, 13)}});
    }

    void TearDown() override
    {
        config::DefinirPastaTrabalho({});
        coreteste::BancoAplicacao<B>::TearDown();
    }

    void cliente(const char* codigo, const char* nome, const char* tipo, const char* cgc, double taxa, const char* rua,
                 const char* bairro, const char* cep, const char* cidade, const char* uf)
    {
        this->inserir(QStringLiteral("Cad_Clientes"),
                      {{"Cliente", QString::fromLatin1(codigo)}, {"Nome", QString::fromUtf8(nome)}, {"Tipo", QString::fromLatin1(tipo)},
                       {"CGC", QString::fromLatin1(cgc)}, {"Taxa", taxa}, {"Banco2", QString::fromUtf8(rua)},
                       {"RefPessoal1", QString::fromLatin1(bairro)}, {"CC2", QString::fromLatin1(cep)},
                       {"RefPessoal2", QString::fromUtf8(cidade)}, {"AG2", QString::fromLatin1(uf)}});
    }

    void contrato(qint64 chave2, const char* conta, const char* doc, const char* cliente, qint64 centavos, QDate venc,
                  QVariantMap extra)
    {
        bancoteste::Valores v{{"Chave2", chave2},
                              {"Chave", QStringLiteral("%1").arg(chave2, 5, 10, QLatin1Char('0'))},
                              {"Documento", QString::fromLatin1(doc)},
                              {"Cliente", QString::fromLatin1(cliente)},
                              {"Servico", QStringLiteral("S1")},
                              {"Emissao", QDate(2026, 12, 1)},
                              {"Vencimento", venc},
                              {"Valor", double(centavos) / 100},
                              {"Portador", QString::fromLatin1(conta)}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) v.insert(it.key(), it.value());
        this->inserir(QStringLiteral("Contratos"), v);
    }

    // The installation's settings of the test.
    config::InstalacaoTemporaria ajustes;

    static ParametrosRemessa parametros(const char* conta, const char* layout)
    {
        ParametrosRemessa p;
        p.Operacao = QString::fromLatin1(conta);
        p.Convenio = QStringLiteral("235418");
        p.Carteira = QStringLiteral("017");
        p.Variacao = QStringLiteral("019");
        p.Layout = QString::fromLatin1(layout);
        p.DataLimite = QDate(2026, 12, 10);
        return p;
    }

    ResultadoRemessa executar(const ParametrosRemessa& p, const receivables::VisaoCobranca& visao = {},
                              std::function<void(const QString&)> etapa = {})
    {
        OpcoesRemessa o;
        o.hoje = kHojeContratos;
        o.pasta = saida.path();
        o.etapa = std::move(etapa);
        return ExecutarRemessaContratos(this->d, p, visao, o);
    }

    // Documents of the contracts stamped today, in document order.
    QStringList carimbados()
    {
        QStringList r;
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Documento FROM Contratos WHERE Cobranca = ? ORDER BY Documento"),
                                              {kHojeContratos});
        while (st->next()) r << st->value(0).toString().trimmed();
        return r;
    }
    void descarimbar() { this->exec(QStringLiteral("UPDATE Contratos SET Cobranca = NULL WHERE Cobranca = ?"), {kHojeContratos}); }
    // The documents of a Banco do Brasil CBR641 file, in the file's order.
    static QStringList documentosCbr641(const QByteArray& arquivo)
    {
        QStringList r;
        const QList<QByteArray> linhas = arquivo.split('\n');
        for (int i = 1; i + 2 < linhas.size(); ++i) r << QString::fromLatin1(linhas[i].mid(110, 10)).trimmed();
        return r;
    }
    QString sequencialBB() { return this->valor(QStringLiteral("SELECT SequencialBB FROM ECF")).toString().trimmed(); }
    qlonglong seqBBV() { return this->contar(QStringLiteral("SELECT SeqArquivoBBV FROM ECF")); }
    qlonglong sequencialCNAB() { return this->contar(QStringLiteral("SELECT SequencialCNAB FROM Operacoes WHERE Operacao = '02'")); }

    QTemporaryDir saida, trabalho;
};

TYPED_TEST_SUITE(RemessaContratos, bancoteste::Todos);

TYPED_TEST(RemessaContratos, InterByteAByteNumeradoPeloContadorDoArquivo)
{
    const ResultadoRemessa r = this->executar(this->parametros("25", "CNAB400"));
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, u"Processo realizado com sucesso.");
    EXPECT_EQ(QFileInfo(r.arquivo).fileName(), u"CI400_001_0000042.rem");
    const QByteArray obtido = lerRemessaContratos(r.arquivo);
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/remessa/inter_cnab400_contratos.rem"));
    EXPECT_EQ(obtido, esperado) << fixturacobranca::Diferenca(obtido, esperado);
    EXPECT_EQ(QFileInfo(r.arquivo).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
    EXPECT_EQ(r.carimbados, QList<qint64>({501, 502, 503}));
    EXPECT_EQ(this->carimbados(), QStringList({u"CT-3"_qs, u"c-1"_qs, u"c-2"_qs, u"c-3"_qs}));
    EXPECT_EQ(this->seqBBV(), 42);
    // A second run of the day sends the same titles under the next number.
    const ResultadoRemessa s = this->executar(this->parametros("25", "CNAB400"));
    ASSERT_TRUE(s.ok) << s.mensagem.toStdString();
    EXPECT_EQ(QFileInfo(s.arquivo).fileName(), u"CI400_001_0000043.rem");
    EXPECT_TRUE(s.anterior.isEmpty());
    EXPECT_EQ(s.carimbados.size(), 3);
    EXPECT_EQ(this->seqBBV(), 43);
    EXPECT_EQ(this->sequencialCNAB(), 50);
}

TYPED_TEST(RemessaContratos, BancoDoBrasilSelecionaNumeraECarimbaSoOQueEscreveu)
{
    // CBR454, twice on one day: the titles' sequence continues from file to
    // file, the first file is kept under "_1", the account's file counter
    // is not the contracts' to advance.
    QStringList nossos;
    QList<QByteArray> cabecalhos;
    for (int run = 0; run < 2; ++run) {
        const ResultadoRemessa r = this->executar(this->parametros("02", "CBR454"));
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        EXPECT_EQ(QFileInfo(r.arquivo).fileName(), u"Con0214122026.txt");
        EXPECT_EQ(QFileInfo(r.anterior).fileName(), run == 0 ? QString() : u"Con0214122026_1.txt"_qs);
        const QList<QByteArray> linhas = lerRemessaContratos(r.arquivo).split('\n');
        ASSERT_EQ(linhas.size(), 7);
        cabecalhos << linhas[0].mid(174, 7);
        EXPECT_EQ(linhas[5].mid(0, 17), "99000000000000006");
        for (int i = 2; i < 5; ++i) {
            nossos << QString::fromLatin1(linhas[i].mid(181, 11));
            EXPECT_EQ(linhas[i].mid(166, 6), "141226") << i;   // today's date, not the emission
        }
    }
    EXPECT_EQ(cabecalhos, QList<QByteArray>({"0000041", "0000044"}));
    EXPECT_EQ(nossos, QStringList({u"23541800042"_qs, u"23541800043"_qs, u"23541800044"_qs, u"23541800045"_qs,
                                   u"23541800046"_qs, u"23541800047"_qs}));
    EXPECT_EQ(this->sequencialBB(), u"47");
    EXPECT_EQ(this->sequencialCNAB(), 50);
    // The settled title, due before the cut-off and never stamped, stays
    // unstamped: only the titles of the file are.
    EXPECT_EQ(this->carimbados(), QStringList({u"CT-1"_qs, u"CT-3"_qs, u"ct-2"_qs}));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Cobranca FROM Contratos WHERE Documento = 'N4'")).toDate(), QDate(2026, 12, 13));

    // The window's filters and order: CBR641 records carry the document.
    struct Caso {
        const char* nome;
        QList<core::Condicao> condicoes;
        const char* campo;
        QStringList documentos;
    };
    const QList<Caso> casos = {
        {"vencimento", {}, "Vencimento", {u"CT-1"_qs, u"CT-3"_qs, u"ct-2"_qs}},
        {"valor", {}, "Valor", {u"CT-3"_qs, u"ct-2"_qs, u"CT-1"_qs}},
        {"campo desconhecido", {}, "Cliente", {u"CT-1"_qs, u"CT-3"_qs, u"ct-2"_qs}},
        {"cliente", {{u"Contratos.Cliente"_qs, core::Operador::Igual, u"00002"_qs}}, "Vencimento", {u"ct-2"_qs}},
        {"período",
         {{u"Vencimento"_qs, core::Operador::MaiorOuIgual, QDate(2026, 12, 6)},
          {u"Vencimento"_qs, core::Operador::MenorOuIgual, QDate(2026, 12, 31)}},
         "Vencimento",
         {u"CT-3"_qs, u"ct-2"_qs}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        this->descarimbar();
        receivables::VisaoCobranca v;
        v.condicoes = caso.condicoes;
        v.campoLocalizar = QString::fromLatin1(caso.campo);
        const ResultadoRemessa r = this->executar(this->parametros("02", "CBR641"), v);
        ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
        EXPECT_EQ(this->documentosCbr641(lerRemessaContratos(r.arquivo)), caso.documentos);
        EXPECT_EQ(this->carimbados().size(), caso.documentos.size());
    }
    // A filter on a name that is no column is refused, nothing written.
    this->descarimbar();
    receivables::VisaoCobranca ruim;
    ruim.condicoes = {{u"Cliente) OR (1=1"_qs, core::Operador::Igual, u"x"_qs}};
    const ResultadoRemessa r = this->executar(this->parametros("02", "CBR641"), ruim);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(this->carimbados().isEmpty());
}

TYPED_TEST(RemessaContratos, InstalacaoQueSelecionaPelaEmissao)
{
    this->exec(QStringLiteral("UPDATE Contratos SET Emissao = ? WHERE Documento IN ('CT-1', 'N1')"), {QDate(2026, 12, 10)});
    // Without the setting the due date cuts; with another company's tax
    // number too.
    this->ajustes->CNPJRemessaContratosPorEmissao = QStringLiteral("11.111.111/0001-11");
    this->ajustes.Aplicar();
    EXPECT_FALSE(RemessaContratosPorEmissao(QStringLiteral("98.765.432/0001-10")));
    ASSERT_TRUE(this->executar(this->parametros("02", "CBR641")).ok);
    EXPECT_EQ(this->carimbados(), QStringList({u"CT-1"_qs, u"CT-3"_qs, u"ct-2"_qs}));
    {
        TFConfOperacao3 d(this->d, receivables::JanelaCobranca::Contratos);
        EXPECT_EQ(d.LData->text(), u"Vencto. limite");
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA") && janelateste::Abrir(d))
            d.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/56-TFConfOperacao3-contratos.png"));
    }
    this->descarimbar();
    // This company: the titles issued on the chosen day, whatever their due date.
    this->ajustes->CNPJRemessaContratosPorEmissao = QStringLiteral("98765432000110");
    this->ajustes.Aplicar();
    ASSERT_TRUE(this->executar(this->parametros("02", "CBR641")).ok);
    EXPECT_EQ(this->carimbados(), QStringList({u"CT-1"_qs, u"N1"_qs}));
    {
        TFConfOperacao3 d(this->d, receivables::JanelaCobranca::Contratos);
        EXPECT_EQ(d.LData->text(), u"Emissão limite");
    }
    // There a title without a due date can be chosen: it is refused, with
    // the title named, and nothing is written.
    this->descarimbar();
    this->exec(QStringLiteral("UPDATE Contratos SET Vencimento = NULL WHERE Documento = 'N1'"));
    const ResultadoRemessa r = this->executar(this->parametros("02", "CBR641"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith(u"Remessa não gerada. Corrija os dados:\n")) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.contains(u"(documento N1)")) << r.mensagem.toStdString();
    EXPECT_TRUE(this->carimbados().isEmpty());
    EXPECT_EQ(QDir(this->saida.path()).entryList({QStringLiteral("*.txt")}, QDir::Files).size(), 2);
    EXPECT_EQ(this->sequencialBB(), u"43");
}

TYPED_TEST(RemessaContratos, RecusasEFalhasNaoDeixamArquivoCarimboNemContador)
{
    // Banks without contract records, and the reconciliation listing,
    // which is the receivables window's only.
    EXPECT_EQ(this->executar(this->parametros("20", "CBR454")).mensagem, u"Remessa não disponível para Banco Safra S. A. / CBR454");
    EXPECT_EQ(this->executar(this->parametros("05", "CBR454")).mensagem, u"Remessa não disponível para Conciliadora / CBR454");
    // A failure at any step after the counters were taken.
    for (const char* conta : {"02", "25"}) {
        for (const char* etapa : {"arquivo", "carimbo", "confirmar"}) {
            SCOPED_TRACE(std::string(conta) + " " + etapa);
            const ResultadoRemessa r = this->executar(this->parametros(conta, "CBR641"), {}, [&](const QString& e) {
                if (e == QLatin1String(etapa)) throw std::runtime_error("falha simulada");
            });
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.mensagem.contains(u"falha simulada")) << r.mensagem.toStdString();
        }
    }
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(this->carimbados(), QStringList({u"CT-3"_qs}));   // stamped before, by an earlier run
    EXPECT_EQ(this->sequencialBB(), u"41");
    EXPECT_EQ(this->seqBBV(), 41);
    // A missing folder is refused before anything is taken.
    OpcoesRemessa o;
    o.hoje = kHojeContratos;
    o.pasta = this->saida.filePath(QStringLiteral("nao-existe"));
    const ResultadoRemessa r = ExecutarRemessaContratos(this->d, this->parametros("25", "CNAB400"), {}, o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.contains(u"não existe")) << r.mensagem.toStdString();
    EXPECT_EQ(this->seqBBV(), 41);
}

// The contracts window as the clerk uses it: a title still being typed is
// posted, the client filter limits the file, the grid shows the stamp.
TYPED_TEST(RemessaContratos, CobrancaAutomaticaNaJanelaDeContratos)
{
    RespostasRoteirizadas respostas;
    {
        // Not installed: the function is not available.
        TFContratos w(this->d);
        ASSERT_TRUE(janelateste::Abrir(w));
        w.findChild<QToolButton*>(QStringLiteral("SBCobrancaAut"))->click();
        EXPECT_EQ(respostas.ultimo(), comandos::MensagemIndisponivel);
        w.close();
    }
    CobrancaAutomaticaBanco cobranca(this->d, [this] { return this->saida.path(); });
    cobranca.hoje = [] { return kHojeContratos; };
    QList<receivables::JanelaCobranca> janelas;
    std::optional<ParametrosRemessa> resposta = this->parametros("02", "CBR641");
    cobranca.dialogo = [&](receivables::JanelaCobranca j, QWidget*) {
        janelas << j;
        return resposta;
    };
    receivables::DefinirCobrancaAutomatica(&cobranca);
    this->exec(QStringLiteral("DELETE FROM Contratos WHERE Chave2 = 502"));
    {
        TFContratos w(this->d);
        ASSERT_TRUE(janelateste::Abrir(w));
        // The client filter on Maria, whose only title is of account 02.
        w.CBClientes->setCurrentIndex(w.CBClientes->findData(QStringLiteral("00002")));
        w.SBCliente->click();
        ASSERT_EQ(w.Modelo().linhasGravadas(), 1);
        // Her title's amount typed and not yet posted: the run posts it first.
        w.Alterar();
        ASSERT_TRUE(w.DBGContratos->Digitar(0, TFContratos::CValor, QStringLiteral("400,00")));
        w.findChild<QToolButton*>(QStringLiteral("SBCobrancaAut"))->click();
        EXPECT_EQ(respostas.ultimo(), u"Processo realizado com sucesso.");
        EXPECT_EQ(janelas, QList<receivables::JanelaCobranca>({receivables::JanelaCobranca::Contratos}));
        EXPECT_EQ(this->carimbados(), QStringList({u"CT-3"_qs, u"ct-2"_qs}));
        EXPECT_EQ(this->valor(QStringLiteral("SELECT Valor FROM Contratos WHERE Documento = 'ct-2'")).toDouble(), 400.0);
        const QList<QByteArray> linhas = lerRemessaContratos(QDir(this->saida.path()).filePath(u"Con0214122026.txt"_qs)).split('\n');
        ASSERT_EQ(linhas.size(), 4);
        EXPECT_EQ(linhas[1].mid(126, 13), "0000000040000");
        // The list is still filtered and shows the stamp.
        EXPECT_EQ(w.Modelo().linhasGravadas(), 1);
        EXPECT_EQ(w.Modelo().index(0, TFContratos::CCobranca).data(Qt::EditRole).toString(), u"14/12/2026");
        if (qEnvironmentVariableIsSet("PRADOMERIS_CAPTURA"))
            w.grab().save(qEnvironmentVariable("PRADOMERIS_CAPTURA") + QStringLiteral("/56-TFContratos-remessa.png"));

        // Cancelling the dialog writes nothing and keeps the view.
        resposta.reset();
        this->descarimbar();
        w.findChild<QToolButton*>(QStringLiteral("SBCobrancaAut"))->click();
        EXPECT_TRUE(this->carimbados().isEmpty());
        EXPECT_EQ(w.Modelo().linhasGravadas(), 1);
        EXPECT_EQ(w.windowTitle(), u"Contratos - títulos em aberto");
        w.close();
    }
    receivables::DefinirCobrancaAutomatica(nullptr);
}

// Two runs of the day give two consecutive file numbers, for every bank
// whose header carries one: each header takes the next number and the run
// keeps it. (CBR454 numbers its file from the titles' sequence and is seen
// above.)
TYPED_TEST(RemessaContratos, DuasRemessasSeguidasTemNumerosDeArquivoConsecutivos)
{
    struct Caso {
        const char* descricao;
        const char* layout;
        const char* carteira = "017";   // the account's, as the bank's layout holds it
    } casos[] = {
        {"Banco do Brasil", "CBR641"},
        {"Banco do Brasil", "CNAB240"},
        {"Bradesco", ""},
        {"Bradesco(Tele)", ""},
        {"Caixa Econômica Federal", ""},
        {"Inter", "CNAB400"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.descricao) + " " + c.layout);
        this->exec(QStringLiteral("UPDATE Operacoes SET Descricao = ?, Carteira = ? WHERE Operacao = '02'"),
                   {QString::fromUtf8(c.descricao), QString::fromLatin1(c.carteira)});
        QList<QByteArray> arquivos;
        for (int run = 0; run < 2; ++run) {
            const ResultadoRemessa r = this->executar(this->parametros("02", c.layout));
            EXPECT_TRUE(r.ok) << r.mensagem.toStdString();
            arquivos << lerRemessaContratos(r.arquivo);
        }
        const auto [primeiro, segundo] = fixturacobranca::NumerosDoArquivo(arquivos[0], arquivos[1]);
        EXPECT_FALSE(primeiro.isEmpty()) << arquivos[0].left(arquivos[0].indexOf('\n')).toStdString();
        EXPECT_EQ(segundo.toLongLong(), primeiro.toLongLong() + 1) << primeiro.toStdString() << " " << segundo.toStdString();
    }
}
