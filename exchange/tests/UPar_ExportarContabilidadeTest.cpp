// The export window as a clerk uses it: today's dates, Enter through the
// fields, "Executar", the message and the window closed; the files of each
// profile, the table's own ending, the lot asked, a failed write and a
// folder that cannot be written.
#include "exchange/tests/BancoExportacao.h"

#include "exchange/UPar_ExportarContabilidade.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

template <class B>
class JanelaExportacao : public BancoExportacao<B> {
protected:
    void SetUp() override
    {
        BancoExportacao<B>::SetUp();
        // A skip raised in the base SetUp returns only from that function; without this check the
        // fixture would go on to use a database that was not set up.
        if (this->IsSkipped()) return;
        this->fixturaJunho();
        janela = std::make_unique<TFPar_ExportarContabilidade>(this->d, this->d);
        janela->destino = [this] {
            exportacao::Destino d;
            d.pasta = pastaSaida;
            d.gravar = gravar;
            return d;
        };
        pastaSaida = saida.path();
    }
    void TearDown() override
    {
        // The window was built over this->d, so it goes before the base fixture takes the database
        // down.
        janela.reset();
        BancoExportacao<B>::TearDown();
    }
    QString arquivoHoje() const
    {
        return QDir(saida.path()).filePath(QStringLiteral("ExpCont") + QDate::currentDate().toString(QStringLiteral("ddMMyyyy"))
                                           + QStringLiteral(".txt"));
    }
    QByteArray conteudo() const
    {
        return LerArquivoExportado(arquivoHoje());
    }

    QTemporaryDir saida;
    QString pastaSaida;
    // Left empty, the export writes normally; a test sets it to decide the outcome of each write.
    std::function<bool(QSaveFile&, const QByteArray&)> gravar;
    std::unique_ptr<TFPar_ExportarContabilidade> janela;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(JanelaExportacao, bancoteste::Todos);

TYPED_TEST(JanelaExportacao, EnterPercorreOsCamposEExecutarGravaEFecha)
{
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Parâmetros"));
    EXPECT_EQ(j.DTPInicio->date(), QDate::currentDate());
    EXPECT_EQ(j.DTPFinal->date(), QDate::currentDate());
    EXPECT_EQ(j.Alias, QStringLiteral("MOVTO"));
    EXPECT_TRUE(j.DTPInicio->hasFocus());
    j.DTPInicio->setDate(QDate(2023, 6, 1));
    janelateste::tecla(j.DTPInicio, Qt::Key_Return);
    EXPECT_TRUE(j.DTPFinal->hasFocus());
    j.DTPFinal->setDate(QDate(2023, 6, 30));
    janelateste::tecla(j.DTPFinal, Qt::Key_Return);
    EXPECT_TRUE(j.BitBtn1->hasFocus());
    EXPECT_TRUE(this->respostas.textos().isEmpty());   // nothing ran before the button
    janelateste::tecla(j.BitBtn1, Qt::Key_Return);
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("Processo realizado com sucesso.")});
    EXPECT_EQ(j.result(), QDialog::Accepted);
    EXPECT_FALSE(j.isVisible());
    // One CRLF per row, so the file holds exactly the four rows of June.
    EXPECT_EQ(this->conteudo().count("\r\n"), 4);
}

// Profile 64 changes the layout of the row but not the ExpCont name, which is why conteudo() still
// finds the file. The handler is called directly, without showing the window.
TYPED_TEST(JanelaExportacao, Perfil64GravaAVarianteComOMesmoNome)
{
    perfil::Marcar(64);
    this->janela->DTPInicio->setDate(QDate(2023, 6, 1));
    this->janela->DTPFinal->setDate(QDate(2023, 6, 30));
    this->janela->BitBtn1Click();
    EXPECT_TRUE(this->conteudo().startsWith("\"PRAD\",\"05/06/2023\",\"411\",\"\",\"150.00\""));
}

TYPED_TEST(JanelaExportacao, FalhaDeGravacaoMostraOErroEDeixaAJanelaAberta)
{
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    j.DTPInicio->setDate(QDate(2023, 6, 1));
    j.DTPFinal->setDate(QDate(2023, 6, 30));
    {
        // The braces close this file, and so flush its old content, before the export tries to
        // replace it.
        QFile antigo(this->arquivoHoje());
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("anterior\r\n");
    }
    int n = 0;
    // The first call makes n 1 and really writes; the second makes it 2 and returns false without
    // writing. The failure therefore comes with part of the output already accepted, and the test
    // depends on the export writing in at least two pieces.
    this->gravar = [&n](QSaveFile& f, const QByteArray& b) { return ++n < 2 && f.write(b) == b.size(); };
    j.BitBtn1Click();
    ASSERT_EQ(this->respostas.perguntas().size(), 1);
    EXPECT_EQ(this->respostas.perguntas()[0].tipo, ui::Pergunta::Tipo::Erro);
    EXPECT_FALSE(this->respostas.contem(QStringLiteral("Processo realizado com sucesso.")));
    EXPECT_TRUE(j.isVisible());
    // QSaveFile replaces its target only on commit, so an export that fails midway must leave the
    // earlier file whole.
    EXPECT_EQ(this->conteudo(), QByteArray("anterior\r\n"));

    // The clerk runs it again once the disk is fixed, with the same dates.
    this->gravar = nullptr;
    // Drops the error of the first run, so that ultimo() can only be a message of the second.
    this->respostas.limpar();
    EXPECT_EQ(j.DTPInicio->date(), QDate(2023, 6, 1));
    j.BitBtn1Click();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Processo realizado com sucesso."));
    EXPECT_EQ(this->conteudo().count("\r\n"), 4);
}

TYPED_TEST(JanelaExportacao, PastaSemGravacaoAvisaENadaGrava)
{
    // A plain file stands where the parent folder should be. No folder can be created beneath it
    // whatever rights the user has, so the test does not depend on permissions.
    QFile bloqueio(this->saida.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    this->pastaSaida = this->saida.filePath(QStringLiteral("bloqueio/contabil"));
    this->janela->BitBtn1Click();
    EXPECT_TRUE(this->respostas.contem(QStringLiteral("pasta de exportação")));
    EXPECT_FALSE(this->respostas.contem(QStringLiteral("Processo realizado com sucesso.")));
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("bloqueio")});
}

TYPED_TEST(JanelaExportacao, CadaPerfilGravaSeusArquivosEFecha)
{
    this->fixturaTitulos();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("ddMMyyyy"));
    struct Caso { int perfil; QStringList arquivos; };
    const Caso casos[] = {
        {74, {QStringLiteral("Dly") + hoje + QStringLiteral(".txt")}},
        {78, {QStringLiteral("Dly") + hoje + QStringLiteral(".txt")}},
        {84, {QStringLiteral("Pagas") + hoje + QStringLiteral(".txt"), QStringLiteral("Recebe") + hoje + QStringLiteral(".txt"),
              QStringLiteral("Servicos") + hoje + QStringLiteral(".txt")}},
        {0, {QStringLiteral("ExpCont") + hoje + QStringLiteral(".txt")}},
    };
    for (const Caso& c : casos) {
        // The profile is set before the window is built, and each case has its own window and
        // folder, so files of one profile cannot be counted for another.
        perfil::Iniciar(c.perfil);
        QTemporaryDir pasta;
        this->pastaSaida = pasta.path();
        TFPar_ExportarContabilidade j(this->d, this->d);
        // The copied function still captures the fixture, so this window writes to the pastaSaida
        // set just above.
        j.destino = this->janela->destino;
        ASSERT_TRUE(janelateste::Abrir(j));
        j.DTPInicio->setDate(QDate(2023, 6, 1));
        j.DTPFinal->setDate(QDate(2023, 6, 30));
        this->respostas.limpar();
        j.BitBtn1Click();
        EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("Processo realizado com sucesso.")}) << c.perfil;
        EXPECT_FALSE(j.isVisible()) << c.perfil;
        QStringList gravados = QDir(pasta.path()).entryList(QDir::Files);
        QStringList esperados = c.arquivos;
        // Both lists are sorted alike, so only the set of names matters, not the order in which
        // they are listed.
        gravados.sort();
        esperados.sort();
        EXPECT_EQ(gravados, esperados) << c.perfil;
    }
}

// This profile ends differently: the only prompt is the number of rows, with no success message,
// and the window stays open for another period.
TYPED_TEST(JanelaExportacao, TabelaDBaseMostraAContagemEFicaAberta)
{
    perfil::Marcar(6);
    auto& j = *this->janela;
    ASSERT_TRUE(janelateste::Abrir(j));
    j.DTPInicio->setDate(QDate(2023, 6, 1));
    j.DTPFinal->setDate(QDate(2023, 6, 30));
    j.BitBtn1Click();
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("4")});
    EXPECT_TRUE(j.isVisible());
    const QString tabela = QDir(this->saida.path()).filePath(QStringLiteral("MOVTO.DBF"));
    EXPECT_TRUE(QFileInfo::exists(tabela));
    // Again, for another period: the table is written anew.
    j.DTPInicio->setDate(QDate(2023, 6, 30));
    this->respostas.limpar();
    j.BitBtn1Click();
    // The final date is still 30 June, so the period is that single day: both ends are included
    // and one row is found.
    EXPECT_EQ(this->respostas.textos(), QStringList{QStringLiteral("1")});
    // The size is exact, so rows left over from the first run would make the table longer and fail
    // here.
    EXPECT_EQ(QFileInfo(tabela).size(), 501 + 215 + 1);
}

TYPED_TEST(JanelaExportacao, LotePerguntaONumeroComOUltimoLote)
{
    perfil::Marcar(67);
    TFPar_ExportarContabilidade::UltimoLote = [] { return QStringLiteral("L-0042"); };
    // The reply is queued first because the prompt opens inside BitBtn1Click.
    this->respostas.responder(ui::Botao::Cancelar);
    this->janela->BitBtn1Click();
    ASSERT_EQ(this->respostas.perguntas().size(), 1);
    EXPECT_EQ(this->respostas.perguntas()[0].tipo, ui::Pergunta::Tipo::Entrada);
    // The prompt offers the last lot without its prefix: "L-0042" is shown as "0042".
    EXPECT_EQ(this->respostas.perguntas()[0].valorInicial, QStringLiteral("0042"));
    EXPECT_TRUE(QDir(this->saida.path()).entryList(QDir::Files).isEmpty());

    this->respostas.limpar();
    this->respostas.responder(ui::Botao::OK, QStringLiteral("77"));
    this->janela->BitBtn1Click();
    EXPECT_EQ(this->respostas.ultimo(), QStringLiteral("Processo realizado com sucesso."));
    // The number typed, 77, goes into the file name right after LOTD, and the cancelled run has
    // left no file beside it.
    EXPECT_EQ(QDir(this->saida.path()).entryList(QDir::Files), QStringList{QStringLiteral("LOTD7712345678000195.txt")});
    // UltimoLote is static and would otherwise carry over into the tests that follow.
    TFPar_ExportarContabilidade::UltimoLote = {};
}
