// The paper conhecimento of profiles 355/362: the bytes that reach the
// printer, compared with files written by hand from the form's line table,
// and what happens when the port cannot be opened.
#include "fiscal/ConhecimentoPapel.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "core/Comandos.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fiscal::DadosConhecimentoPapel;
using fiscal::Registro;

namespace {

// Every name the form reads, empty, as the document reader gives a document without them.
Registro registroVazioPapel()
{
    Registro r;
    // A null QVariant is stored under each name, so the field is defined but holds nothing. Both
    // document builders start from this record and overwrite only the fields their case needs.
    for (const char* c :
         {"Documento", "Natureza", "CFOP2", "NomeRemetente", "EnderecoRemetente", "CidadeRemetente", "UFRemetente",
          "CGCRemetente", "InscricaoRemetente", "Nome", "Endereco", "Cidade", "Estado", "CGC", "Inscricao",
          "NomeCosignatario", "EnderecoCosignatario", "CidadeCosignatario", "UFCosignatario", "CGCCosignatario",
          "InscricaoConsignatario", "NomeRedespacho", "EnderecoRedespacho", "CidadeRedespacho", "UFRedespacho",
          "CGCRedespacho", "InscricaoRedespacho", "FretePorConta", "Entrega", "Coleta", "PlacaCarretaCadastro",
          "PlacaCavaloCadastro", "DescricaoNaturezaCarga", "Especie", "NomeVendedor", "Observacoes", "Emissao",
          "AdValorem", "Despacho", "ValorNF", "Pedagio", "Ademe", "Base", "ICMS", "ICMSValor"})
        r.Definir(QLatin1String(c), QVariant());
    return r;
}

// The parse result is dereferenced without a check, so the text must be a valid amount with a
// point as decimal mark, such as "3000.55".
QVariant moeda(const char* v) { return QVariant::fromValue(*Currency::parse(QLatin1String(v))); }

// One carried NF-e as the form sees it: its number for the NF list and its weight for the total.
Registro nfPapel(const char* nf, double peso)
{
    Registro r;
    r.Definir(QStringLiteral("NF"), QLatin1String(nf));
    r.Definir(QStringLiteral("Peso"), peso);
    return r;
}

// The document with its boxes filled. Changing a value here also means changing
// conhecimento355_completo.prn and the line checks further down, which repeat several of these
// texts.
DadosConhecimentoPapel documentoCompleto()
{
    DadosConhecimentoPapel d;
    Registro& v = d.doc.vendas;
    // This assignment replaces the whole record through the reference, so it has to come before
    // the values are set.
    v = registroVazioPapel();
    // The values are QString because its constructor reads the literals as UTF-8, which keeps the
    // accents. The field names are plain ASCII and can go through QLatin1String.
    const std::pair<const char*, QString> textos[] = {
        {"Documento", "000042"}, {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}, {"CFOP2", "5.353"},
        {"NomeRemetente", "INDÚSTRIA ALFA LTDA"}, {"Nome", "COMÉRCIO ÇAPUCAÍ LTDA"},
        {"EnderecoRemetente", "AV. PAULISTA, 1000 - CONJUNTO 101 - BLOCO B"}, {"Endereco", "RUA DAS FLORES, 50"},
        {"CidadeRemetente", "SÃO BERNARDO DO CAMPO"}, {"UFRemetente", "SP"}, {"Cidade", "CAMPINAS"}, {"Estado", "SP"},
        {"CGCRemetente", "98.765.432/0001-10"}, {"InscricaoRemetente", "111.222.333.444"},
        {"CGC", "11.222.333/0001-81"}, {"Inscricao", "244.555.666.777"},
        {"NomeCosignatario", "DISTRIBUIDORA ÔMEGA S/A"}, {"NomeRedespacho", "TRANSPORTADORA REDESPACHO LTDA"},
        {"EnderecoCosignatario", "RUA DO OUVIDOR, 10"}, {"CidadeCosignatario", "RIO DE JANEIRO"},
        {"UFCosignatario", "RJ"}, {"EnderecoRedespacho", "AV. BRASIL, 500"}, {"CGCCosignatario", "33.444.555/0001-00"},
        {"InscricaoConsignatario", "555.666.777.888"}, {"CidadeRedespacho", "NITERÓI"}, {"UFRedespacho", "RJ"},
        {"CGCRedespacho", "44.555.666/0001-77"}, {"InscricaoRedespacho", "ISENTO"}, {"FretePorConta", "Remetente"},
        {"Entrega", "JUNDIAÍ"}, {"Coleta", "3548500"}, {"PlacaCarretaCadastro", "ABC1D23"},
        {"PlacaCavaloCadastro", "XYZ9876"}, {"DescricaoNaturezaCarga", "ELETRÔNICOS DIVERSOS"}, {"Especie", "CAIXAS"},
        {"NomeVendedor", "JOÃO MOTORISTA"}, {"Observacoes", "ENTREGAR NO PORTÃO 2 ATÉ ÀS 18H. FRÁGIL!"}};
    for (const auto& [campo, texto] : textos) v.Definir(QLatin1String(campo), texto);
    v.Definir(QStringLiteral("Emissao"), QDateTime(QDate(2023, 6, 15), QTime(0, 0)));
    v.Definir(QStringLiteral("AdValorem"), moeda("10"));
    v.Definir(QStringLiteral("Despacho"), moeda("5"));
    v.Definir(QStringLiteral("ValorNF"), moeda("2000"));
    v.Definir(QStringLiteral("Pedagio"), moeda("10"));
    v.Definir(QStringLiteral("Ademe"), moeda("7.5"));
    v.Definir(QStringLiteral("Base"), moeda("3000.55"));
    // The rate is a plain double in percent while the amounts around it are Currency. The figures
    // agree: 12 % of 3000.55 is 360.066, rounded to the 360.07 of ICMSValor.
    v.Definir(QStringLiteral("ICMS"), 12.0);
    v.Definir(QStringLiteral("ICMSValor"), moeda("360.07"));
    d.doc.empresa.Definir(QStringLiteral("Cidade"), QStringLiteral("SÃO PAULO"));
    Registro est;
    est.Definir(QStringLiteral("Semana"), 1234.5);
    est.Definir(QStringLiteral("Unidade"), 3.0);
    d.doc.estoque = est;
    // The two weights add up to 12.5, the "12,5" expected on the freight line, and the two numbers
    // form the list " 123 456".
    d.doc.nfe = {nfPapel("123", 10.5), nfPapel("456", 2)};
    d.fretePesoCalculado = *Currency::parse(QStringLiteral("2962.8"));
    d.usuario = QStringLiteral("JOSÉ");
    return d;
}

// No number, a packing kind of 12 characters, another payer, no carried
// NF-e, no stock row and observations of 130 characters.
DadosConhecimentoPapel documentoNosLimites()
{
    DadosConhecimentoPapel d;
    d.doc.vendas = registroVazioPapel();
    d.doc.vendas.Definir(QStringLiteral("FretePorConta"), QStringLiteral("Destinatário"));
    d.doc.vendas.Definir(QStringLiteral("Especie"), QStringLiteral("CAIXAS GRAND"));
    // Ten digits repeated 13 times give 130 characters, enough to fill the observation lines of 60
    // and 50 and leave 20 for the third. The repeating digits show at once where a cut falls.
    d.doc.vendas.Definir(QStringLiteral("Observacoes"), QStringLiteral("0123456789").repeated(13));
    d.doc.empresa.Definir(QStringLiteral("Cidade"), QString());
    d.usuario = QStringLiteral("ANA");
    return d;
}

// Prints with profile 355 to a file standing in for the port and returns its bytes, or an empty
// array if the file can't be read. The folder is deleted on return, so the content has to be read
// here. A caller that needs the print's own result passes `ok`.
QByteArray imprimirPapel(const DadosConhecimentoPapel& d, bool* ok = nullptr)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lpt.prn"));
    const bool r = fiscal::ImprimirConhecimentoPapel(d, 355, arquivo, nullptr);
    if (ok) *ok = r;
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only the line feed is removed, so a complete line keeps its carriage return at the end. That is
// why the expected lines below end in "\r".
QList<QByteArray> linhasPapel(const QByteArray& bytes) { return bytes.split('\n'); }

}

TEST(ConhecimentoPapel, DocumentoCompletoSaiComoOFormulario)
{
    bool ok = false;
    const QByteArray bytes = imprimirPapel(documentoCompleto(), &ok);
    EXPECT_TRUE(ok);
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/conhecimento355_completo.prn"));
    // A failed print comes back as empty bytes, which would equal an empty expected file. This
    // check stops the test before such a match could pass.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(bytes, esperado);
    // Accents travel as one Windows-1252 byte each.
    EXPECT_TRUE(bytes.contains("PRESTA\xc7\xc3O DE SERVI\xc7O"));
}

TEST(ConhecimentoPapel, DocumentoNosLimitesSaiComoOFormulario)
{
    const QByteArray bytes = imprimirPapel(documentoNosLimites());
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/conhecimento355_limites.prn"));
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(bytes, esperado);
}

TEST(ConhecimentoPapel, LinhasQueDependemDosValores)
{
    // Lines counted by their line feed: the condensed blank line is [0],
    // the number [1], the payer [18], the freight [21], the NF list [23],
    // the observations [30..32].
    const QList<QByteArray> completo = linhasPapel(imprimirPapel(documentoCompleto()));
    const QList<QByteArray> limites = linhasPapel(imprimirPapel(documentoNosLimites()));
    // The sizes are asserted first because the checks below index up to [32], and reading a QList
    // past its end is not allowed.
    ASSERT_GT(completo.size(), 32);
    ASSERT_GT(limites.size(), 32);
    // The 135 blanks are the 110 before the number, six in place of its digits and the 19 after
    // it, so a missing number does not shift the line.
    EXPECT_EQ(limites[1], QByteArray(135, ' ') + "\r");
    // The payer's mark stands in the first column for "Remetente" and in the sixth for
    // "Destinatário".
    EXPECT_TRUE(completo[18].startsWith("x" + QByteArray(18, ' ') + "JUNDIA\xcd"));
    EXPECT_TRUE(limites[18].startsWith(QByteArray(5, ' ') + "x" + QByteArray(14, ' ') + QByteArray(20, ' ')));
    // 10.5 + 2 = 12.5, written with a decimal comma and right-aligned in nine characters.
    EXPECT_TRUE(completo[21].contains(QByteArray(9, ' ') + "     12,5"));
    // A space precedes each number, so the list takes 8 characters and 12 blanks fill it up to 20.
    // The document without NF-e shows the same 20 as blanks.
    EXPECT_TRUE(completo[23].endsWith("CAIXAS" + QByteArray(16, ' ') + " 123 456" + QByteArray(12, ' ') + "\r"));
    EXPECT_TRUE(limites[23].endsWith("CAIXAS GRAND" + QByteArray(16, ' ') + QByteArray(20, ' ') + "\r"));
    EXPECT_EQ(limites[30], QStringLiteral("0123456789").repeated(6).toLatin1() + "\r");
    EXPECT_EQ(limites[31], QStringLiteral("0123456789").repeated(5).toLatin1() + "\r");
    EXPECT_EQ(limites[32], QByteArray("01234567890123456789\r"));
    // The complete document's observations have 40 characters and fit in the first line of 60. The
    // two lines after it are still printed, as 20 blanks, so the form keeps its line count.
    EXPECT_EQ(completo[31], QByteArray(20, ' ') + "\r");
    EXPECT_EQ(completo[32], QByteArray(20, ' ') + "\r");
}

TEST(ConhecimentoPapel, FormatosDeNumeroIgnoramALinguaDaMaquina)
{
    using namespace fiscal::papel;
    // A default-constructed QLocale copies the current default. It is put back after the number
    // checks, since the default is shared by the whole process and would affect later tests.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The "#" decimals are dropped when not needed, giving "1.234,5", while "0" decimals are
    // always written, giving "1.234,50". Under the US locale set above, a locale-dependent format
    // would swap point and comma.
    EXPECT_EQ(Numero(QStringLiteral("#,##0.###"), 1234.5), QStringLiteral("1.234,5"));
    EXPECT_EQ(Numero(QStringLiteral("R$ #,##0.00"), 1234.5), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(NumeroSimples(7.5), QStringLiteral("7,5"));
    EXPECT_EQ(NumeroSimples(12.0), QStringLiteral("12"));
    QLocale::setDefault(antes);
    // L pads but never cuts: a text longer than the width comes back whole.
    EXPECT_EQ(L(QStringLiteral("ABCDEF"), 3), QStringLiteral("ABCDEF"));
    EXPECT_EQ(R(QStringLiteral("AB"), 4), QStringLiteral("  AB"));
    // Positions count from 1, so starting at 2 skips only the "A". Asking for more than the text
    // holds gives what is there, and a start beyond its end gives an empty string.
    EXPECT_EQ(Trecho(QStringLiteral("ABC"), 2, 10), QStringLiteral("BC"));
    EXPECT_EQ(Trecho(QStringLiteral("ABC"), 61, 110), QString());
    // Only some capitals lose their accents: Ç, Ã and É change, while Ü and the lower-case à stay.
    EXPECT_EQ(SemAcentos(QStringLiteral("AÇÃO É ÜBER à")), QStringLiteral("ACAO E ÜBER à"));
}

TEST(ConhecimentoPapel, PortaQueNaoAbreDaOErroEPara)
{
    RespostasRoteirizadas respostas;
    QTemporaryDir pasta;
    // The folders "nao/existe" are never created, so the file can't be opened for writing.
    const QString porta = pasta.filePath(QStringLiteral("nao/existe/lpt.prn"));
    EXPECT_FALSE(fiscal::ImprimirConhecimentoPapel(documentoCompleto(), 355, porta, nullptr));
    // Returning false is not enough: the user must also have been shown a message, which the
    // scripted answers record.
    EXPECT_FALSE(respostas.textos().isEmpty());
    EXPECT_FALSE(QFile::exists(porta));
}

// The print button's paper road on a stored document: the reader gives
// every value the form places, and the file holds the form.
#include "CenarioCTe.h"
#include "core/testsupport/BancoAplicacao.h"
#include "fiscal/UCTEletronico.h"
#include "sales/EmissaoCTe.h"
#include "registrations/TabelasCadastros.h"
#include "sales/TabelasVendas.h"
#include "stock/TabelasEstoque.h"

namespace {
template <class B>
class ConhecimentoPapelGravado : public coreteste::BancoAplicacao<B> {
protected:
    ConhecimentoPapelGravado()
        : coreteste::BancoAplicacao<B>(
              {stock::DeclararTabelas, sales::DeclararTabelas, registrations::DeclararTabelasCadastros}, true)
    {
    }
};
TYPED_TEST_SUITE(ConhecimentoPapelGravado, bancoteste::Todos);

TYPED_TEST(ConhecimentoPapelGravado, DocumentoGravadoSaiNaPortaDoPerfil)
{
    cteteste::Cenario c;
    // The extra fields go into the scenario before GravarCenario stores it. The weights are set
    // afterwards by UPDATE on the stored rows, and again total 12.5.
    c.vendas.insert(QStringLiteral("Observacoes"), QStringLiteral("FRÁGIL"));
    c.vendas.insert(QStringLiteral("Especie"), QStringLiteral("CAIXAS"));
    cteteste::GravarCenario(this->d, c);
    this->exec(QStringLiteral("UPDATE NFVenda SET Peso = 10.5 WHERE NF LIKE '%19'"));
    this->exec(QStringLiteral("UPDATE NFVenda SET Peso = 2 WHERE NF LIKE '%28'"));
    fiscal::RegistrarEmissaoCTe();
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("lpt1.prn"));
    sales::PedidoCTe p;
    p.banco = &this->d;
    p.chave = QStringLiteral("00001");
    RespostasRoteirizadas respostas;
    EXPECT_TRUE(sales::EmissaoCTe()->ImprimirPapel(p, 355, porta)) << respostas.textos().join(" | ").toStdString();
    // Every profile's form goes out on the same road; the air-cargo one
    // looks its place codes up in the registers of the same database.
    this->exec(QStringLiteral("INSERT INTO Orvalis_OrigemDestino (Codigo, Sigla, Descricao) VALUES ('001', 'CGH', 'SÃO PAULO')"));
    this->exec(QStringLiteral("INSERT INTO Orvalis_TaxaPeso (OrigemCod, DestCod, DestNome) VALUES ('001', 'VCP', 'CAMPINAS')"));
    for (const int perfil : {356, 359, 385, 402, 406, 427}) {
        // A separate file for each profile keeps one form's bytes from satisfying another's check.
        const QString outra = pasta.filePath(QStringLiteral("perfil%1.prn").arg(perfil));
        EXPECT_TRUE(sales::EmissaoCTe()->ImprimirPapel(p, perfil, outra)) << perfil;
        QFile g(outra);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << perfil;
        const QByteArray impresso = g.readAll();
        // The form of 356 has no box for the number.
        EXPECT_EQ(impresso.contains("001234"), perfil != 356) << perfil;
        if (perfil == 427) { EXPECT_TRUE(impresso.contains("CGH/VCP ")) << impresso.constData(); }
    }
    // Clears the registered emission object, which is global, so that it does not carry over into
    // other tests.
    sales::DefinirEmissaoCTe(nullptr);
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 35);   // the last piece is the normal spacing with no line end
    // 110 + 6 + 19 makes the same 135 characters as the blank number line of the limits document.
    EXPECT_EQ(linhas[1], QByteArray(110, ' ') + "001234" + QByteArray(19, ' ') + "\r");
    // The name reaches the paper with its "<", ">" and "&" as they are, not escaped as in XML.
    EXPECT_TRUE(linhas[9].contains("IND\xdaSTRIA <ALFA> & CIA"));
    EXPECT_TRUE(linhas[21].contains("     12,5"));
    EXPECT_EQ(linhas[30], QByteArray("FR\xc1GIL") + QByteArray(14, ' ') + "\r");
    // Covers the prints of the other profiles too, since the same recorder was alive during the
    // loop.
    EXPECT_TRUE(respostas.textos().isEmpty()) << respostas.textos().join(" | ").toStdString();
}

}  // namespace
