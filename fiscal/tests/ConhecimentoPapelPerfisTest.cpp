// The paper conhecimento layouts of the profiles 356, 359, 385, 402, 406 and
// 427: the bytes that reach the printer, compared with files written by hand
// from each form's line table, the tariff and its refused rates, and the
// air-cargo place codes looked up in the registers.
#include "fiscal/ConhecimentoPapel.h"
#include "platform/testsupport/DadosTeste.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fiscal::DadosConhecimentoPapel;
using fiscal::Registro;

namespace {

QVariant perfisMoeda(const char* v) { return QVariant::fromValue(*Currency::parse(QLatin1String(v))); }

// Each invoice gets values that follow from its index, so a printed line can be traced back to it:
// the first has number 1001 and weight 10.5, the second 1002 and 11.5, the third 1003 and 12.5.
QList<Registro> perfisNFe(int quantas)
{
    QList<Registro> r;
    for (int i = 0; i < quantas; ++i) {
        Registro nf;
        nf.Definir(QStringLiteral("NF"), QString::number(1001 + i));
        nf.Definir(QStringLiteral("Peso"), 10.5 + i);
        nf.Definir(QStringLiteral("Valor"), QVariant::fromValue(Currency::fromRaw((100 * (i + 1)) * 10000 + 5000)));
        nf.Definir(QStringLiteral("UFEmitente"), QStringLiteral("SP"));
        nf.Definir(QStringLiteral("CNPJEmitente"), QStringLiteral("12345678000199"));
        r << nf;
    }
    return r;
}

// One document with every value the six forms place, and `nfe` carried NF-e.
DadosConhecimentoPapel perfisDocumento(int nfe = 0)
{
    DadosConhecimentoPapel d;
    Registro& v = d.doc.vendas;
    // The accented letters matter: the forms print some without the accent and send others as one
    // byte, as the expected lines below show with \xc0 for À and \xd4 for Ô.
    const std::pair<const char*, const char*> textos[] = {
        {"Documento", "000042"}, {"Natureza", "PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"}, {"CFOP2", "5.353"},
        {"NomeRemetente", "INDÚSTRIA ALFA LTDA"}, {"EnderecoRemetente", "AV. PAULISTA, 1000 - CONJUNTO 101 - BLOCO B"},
        {"BairroRemetente", "BELA VISTA"}, {"CidadeRemetente", "SÃO BERNARDO DO CAMPO"}, {"UFRemetente", "SP"},
        {"CEPRemetente", "09750-000"}, {"CGCRemetente", "98.765.432/0001-10"}, {"InscricaoRemetente", "111.222.333.444"},
        {"FoneRemetente", "(11) 4000-1000"}, {"Nome", "COMÉRCIO ÇAPUCAÍ LTDA"}, {"Endereco", "RUA DAS FLORES, 50"},
        {"Bairro", "CENTRO"}, {"Cidade", "CAMPINAS"}, {"Estado", "SP"}, {"CEP", "13010-000"},
        {"CGC", "11.222.333/0001-81"}, {"Inscricao", "244.555.666.777"}, {"Fone", "(19) 3200-2000"},
        {"NomeCosignatario", "DISTRIBUIDORA ÔMEGA S/A"}, {"EnderecoCosignatario", "RUA DO OUVIDOR, 10"},
        {"CidadeCosignatario", "RIO DE JANEIRO"}, {"UFCosignatario", "RJ"}, {"CEPCosignatario", "20040-030"},
        {"CGCCosignatario", "33.444.555/0001-00"}, {"InscricaoCosignatario", "555.666.777.888"},
        {"InscricaoConsignatario", "555.666.777.888"}, {"NomeRedespacho", "TRANSPORTADORA REDESPACHO LTDA"},
        {"EnderecoRedespacho", "AV. BRASIL, 500"}, {"CidadeRedespacho", "NITERÓI"}, {"UFRedespacho", "RJ"},
        {"CEPRedespacho", "24020-000"}, {"CGCRedespacho", "44.555.666/0001-77"}, {"InscricaoRedespacho", "ISENTO"},
        {"FretePorConta", "Remetente"}, {"Entrega", "JUNDIAÍ"}, {"Coleta", "3548500"},
        {"PlacaCavaloCadastro", "XYZ9876"}, {"PlacaCarretaCadastro", "ABC1D23"}, {"MarcaCavalo", "SCANIA"},
        {"CidadeCavaloCadastro", "SANTOS"}, {"CidadeCarretaCadastro", "CUBATÃO"}, {"UFCavaloCadastro", "SP"},
        {"UFCarretaCadastro", "SP"}, {"DescricaoNaturezaCarga", "ELETRÔNICOS DIVERSOS"}, {"Especie", "CAIXAS"},
        {"Emissor", "M-77"}, {"Observacoes", "ENTREGAR NO PORTÃO 2 ATÉ ÀS 18H. FRÁGIL!"},
        {"NomeVendedor", "JOÃO MOTORISTA"}, {"CodigoIATA", "TRX-1234"}, {"Aeroporto", "Não"}, {"UF", "SP"}};
    for (const auto& [campo, texto] : textos) v.Definir(QLatin1String(campo), QString::fromUtf8(texto));
    v.Definir(QStringLiteral("Emissao"), QDateTime(QDate(2023, 6, 15), QTime(14, 30, 5)));
    const std::pair<const char*, const char*> valores[] = {
        {"SecCat", "12.5"}, {"Despacho", "5"}, {"Pedagio", "10"}, {"Outros", "3.25"}, {"Ademe", "7.5"}, {"Awb", "20"},
        {"ValorNF", "2000"}, {"Base", "880"}, {"TotalFrete", "870"}, {"ICMSValor", "105.6"}};
    for (const auto& [campo, valor] : valores) v.Definir(QLatin1String(campo), perfisMoeda(valor));
    v.Definir(QStringLiteral("AdValorem"), 10.0);
    // 12 is a percentage; with Base 880 it gives the ICMSValor above, 105.6, and a tariff of 880 /
    // 0.88 = 1000.
    v.Definir(QStringLiteral("ICMS"), 12.0);
    d.doc.empresa.Definir(QStringLiteral("Cidade"), QStringLiteral("SÃO PAULO"));
    d.doc.empresa.Definir(QStringLiteral("Inscricao"), QStringLiteral("123.456.789.110"));
    d.doc.empresa.Definir(QStringLiteral("Fantasia"), QStringLiteral("TRANSPORTES ÁGUIA"));
    Registro est;
    est.Definir(QStringLiteral("Semana"), 1234.5);
    est.Definir(QStringLiteral("Unidade"), 3.0);
    est.Definir(QStringLiteral("CCadastro"), perfisMoeda("850"));
    est.Definir(QStringLiteral("PCadastro"), perfisMoeda("0.69"));
    d.doc.estoque = est;
    d.doc.nfe = perfisNFe(nfe);
    // Agrees with the stock values above: 1234.5 * 0.69 = 851.805, which rounds to 851.81. Nothing
    // here recomputes it, so it has to follow when those two change.
    d.fretePesoCalculado = *Currency::parse(QStringLiteral("851.81"));
    d.usuario = QStringLiteral("JOSÉ");
    return d;
}

// Builds the common document for one payer and at most one other changed field. The test is on the
// field's name, so an empty valor still counts as a change; the 402 cases blank Observacoes that
// way.
DadosConhecimentoPapel perfisCom(int nfe, const QString& pagador, const QString& campo = {}, const QVariant& valor = {})
{
    DadosConhecimentoPapel d = perfisDocumento(nfe);
    d.doc.vendas.Definir(QStringLiteral("FretePorConta"), pagador);
    if (!campo.isEmpty()) d.doc.vendas.Definir(campo, valor);
    return d;
}

struct ImpressoPerfil {
    bool ok = false;
    bool existe = false;
    QByteArray bytes;
    QList<QByteArray> linhas() const { return bytes.split('\n'); }
};

// Prints to a file in place of the printer port. The bytes are copied into the result because the
// folder is deleted on return, and existe is kept apart from them to tell a port that was not
// opened from one that received nothing.
ImpressoPerfil perfisImprimir(const DadosConhecimentoPapel& d, int perfil)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("lpt.prn"));
    ImpressoPerfil r;
    r.ok = fiscal::ImprimirConhecimentoPapel(d, perfil, arquivo, nullptr);
    QFile f(arquivo);
    r.existe = f.exists();
    if (f.open(QIODevice::ReadOnly)) r.bytes = f.readAll();
    return r;
}

struct CasoFormulario {
    const char* arquivo;
    int perfil;
    int nfe;
    const char* pagador;
    const char* campo;   // one value changed from the common document, or null
    const char* valor;
};

}

TEST(ConhecimentoPapelPerfis, CadaFormularioSaiComoSeuArquivo)
{
    const CasoFormulario casos[] = {
        {"conhecimento356_nfe0.prn", 356, 0, "Remetente", nullptr, nullptr},
        {"conhecimento356_nfe3.prn", 356, 3, "Remetente", nullptr, nullptr},
        {"conhecimento356_nfe12.prn", 356, 12, "Remetente", nullptr, nullptr},
        {"conhecimento359_sem_nfe.prn", 359, 0, "Remetente", "Observacoes",
         "0123456789012345678901234567890123456789012345678901234567890123456789ABCDE"},
        {"conhecimento359_duas_nfe.prn", 359, 2, "Remetente", nullptr, nullptr},
        {"conhecimento385_nfe0.prn", 385, 0, "Remetente", nullptr, nullptr},
        {"conhecimento385_nfe2.prn", 385, 2, "Destinatário", nullptr, nullptr},
        {"conhecimento385_nfe6.prn", 385, 6, "Remetente", nullptr, nullptr},
        {"conhecimento406_nfe0.prn", 406, 0, "Remetente", nullptr, nullptr},
        {"conhecimento406_nfe2.prn", 406, 2, "Destinatário", nullptr, nullptr},
        {"conhecimento406_nfe6.prn", 406, 6, "Remetente", nullptr, nullptr},
        {"conhecimento402_remetente.prn", 402, 2, "Remetente", "Observacoes", ""},
        {"conhecimento402_outro_pagador.prn", 402, 0, "Destinatário", "Observacoes", ""},
        // Without a database the air-cargo form takes the districts' letters.
        {"conhecimento427_nao_encontrado.prn", 427, 12, "Remetente", "Aeroporto", "Sim"},
    };
    for (const CasoFormulario& c : casos) {
        SCOPED_TRACE(c.arquivo);
        DadosConhecimentoPapel d = c.campo ? perfisCom(c.nfe, QString::fromUtf8(c.pagador), QLatin1String(c.campo),
                                                       QString::fromUtf8(c.valor))
                                           : perfisCom(c.nfe, QString::fromUtf8(c.pagador));
        const ImpressoPerfil r = perfisImprimir(d, c.perfil);
        EXPECT_TRUE(r.ok);
        const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(c.arquivo));
        // Stops with a clear failure when the reference file is missing or empty, before the bytes
        // are compared. Being an ASSERT, it also ends the cases still to come.
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(r.bytes, esperado);
    }
}

TEST(ConhecimentoPapelPerfis, LinhasQueDependemDosValores)
{
    // 356: accents off the nature of the operation, then cut to 20; the
    // first NF-e line full, later ones short, blank lines up to ten.
    const QList<QByteArray> l356 = perfisImprimir(perfisDocumento(3), 356).linhas();
    // 80 blanks, 20 characters of text and 13 blanks put the CFOP at column 114. The text is what
    // remains of PRESTAÇÃO DE SERVIÇO DE TRANSPORTE after the cut.
    EXPECT_EQ(l356[1], QByteArray(80, ' ') + "PRESTACAO DE SERVICO" + QByteArray(13, ' ') + "5.353\r");
    // Ã, É and Á lose their accents here, while À goes out as the single byte \xc0. The literal is
    // split after \x1b because the digit 2 would otherwise be read as part of the hex escape.
    EXPECT_TRUE(l356[3].startsWith("\x1b" "2" + QByteArray(80, ' ') + "ENTREGAR NO PORTAO 2 ATE \xc0S 18H. FRAGIL!"));
    const int bloco356 = int(l356.indexOf(QByteArray("\x1b" "3\r\r"), 17)) + 1;   // after the step of line 18
    // A missing marker gives -1, which the + 1 above turns into 0, so this check stops the test
    // before a wrong line is indexed.
    ASSERT_GT(bloco356, 0);
    EXPECT_TRUE(l356[bloco356].startsWith("\x1b" "2ELETR\xd4NICOS " + QByteArray(8, ' ') + "        3"));
    EXPECT_TRUE(l356[bloco356 + 1].startsWith(QByteArray(45, ' ') + "     11,5"));
    for (int i = 3; i < 10; ++i) EXPECT_EQ(l356[bloco356 + i], QByteArray("\r\r")) << i;
    EXPECT_TRUE(l356[bloco356 + 10].startsWith("  1.234,5"));

    // 385: the payer's "X" and the date move together.
    for (const auto& [pagador, colunaX, colunaData] :
         {std::tuple{"Remetente", 66, 97}, std::tuple{"Destinatário", 81, 102}}) {
        const QList<QByteArray> l = perfisImprimir(perfisCom(0, QString::fromUtf8(pagador)), 385).linhas();
        // Drops the two bytes of the spacing command, which take no column on paper. indexOf
        // counts from 0, so + 1 gives the printed column, and a result of 0 would mean that the
        // text is missing.
        const QByteArray linha3 = l[2].mid(2);   // after the normal spacing
        EXPECT_EQ(linha3.indexOf('X') + 1, colunaX) << pagador;
        EXPECT_EQ(linha3.indexOf("15/06/2023") + 1, colunaData) << pagador;
    }
    // 406: one place for the "X" whoever pays.
    for (const char* pagador : {"Remetente", "Destinatário", "Consignatário"}) {
        const QList<QByteArray> l = perfisImprimir(perfisCom(0, QString::fromUtf8(pagador)), 406).linhas();
        // 5 blanks, 23 characters of name and 60 blanks put the mark at column 89 for each payer;
        // the name stays the consignee's even when someone else pays.
        EXPECT_EQ(l[12], QByteArray(5, ' ') + "DISTRIBUIDORA \xd4MEGA S/A" + QByteArray(40 + 20, ' ') + "X\r") << pagador;
    }
    // 402: the "X" and the number.
    for (const auto& [pagador, colunaX, colunaNumero] :
         {std::tuple{"Remetente", 80, 102}, std::tuple{"Destinatário", 94, 126}}) {
        const QList<QByteArray> l = perfisImprimir(perfisCom(0, QString::fromUtf8(pagador)), 402).linhas();
        const QByteArray linha6 = l[5];
        EXPECT_EQ(linha6.indexOf('X') + 1, colunaX) << pagador;
        EXPECT_EQ(linha6.indexOf("000042") + 1, colunaNumero) << pagador;
    }
    // 385/406 with an empty observation: 121 blanks on line m.
    DadosConhecimentoPapel semObs = perfisDocumento(0);
    semObs.doc.vendas.Definir(QStringLiteral("Observacoes"), QString());
    const QList<QByteArray> l385 = perfisImprimir(semObs, 385).linhas();
    EXPECT_EQ(l385[l385.size() - 3], QByteArray(121, ' ') + "\r");
}

TEST(ConhecimentoPapelPerfis, TarifaPeloICMS)
{
    struct Caso {
        double icms;
        const char* base;
        const char* tarifa;
        const char* icms385;
        const char* icms406;
    };
    // The tariff grosses the base up by the rate: 880 / (1 - 0.12) = 1000 and 1000 / (1 - 0.175) =
    // 1212.12. Form 385 then shows the rate applied to the tariff, 1000 * 0.12 = 120, while 406
    // shows it applied to the base, 880 * 0.12 = 105.60. A zero rate leaves the tariff equal to
    // the base and the tax at 0.
    const Caso casos[] = {{12, "880", "R$ 1.000,00", "R$ 120,00", "R$ 105,60"},
                          {0, "880", "R$ 880,00", "R$ 0,00", "R$ 0,00"},
                          {17.5, "1000", "R$ 1.212,12", "R$ 212,12", "R$ 175,00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.icms);
        DadosConhecimentoPapel d = perfisDocumento(0);
        d.doc.vendas.Definir(QStringLiteral("ICMS"), c.icms);
        d.doc.vendas.Definir(QStringLiteral("Base"), perfisMoeda(c.base));
        // ICMSValor stays at 105.6 in the document for all three rows, so the 0,00 and 175,00
        // expected from form 406 show that the amount is computed, not copied.
        for (const auto& [perfil, icmsEsperado] : {std::pair{385, c.icms385}, std::pair{406, c.icms406}}) {
            const QList<QByteArray> l = perfisImprimir(d, perfil).linhas();
            // Line f: two tariffs and the ICMS amount, all right-aligned.
            const QByteArray f = l[l.size() - 10];
            // rightJustified pads but does not cut by default: R$ 880,00 fills the nine columns
            // exactly, and R$ 1.000,00, with eleven characters, passes through whole.
            const QByteArray t = QByteArray(c.tarifa).rightJustified(9, ' ');
            EXPECT_TRUE(f.contains(t + QByteArray(8, ' ') + t)) << perfil << " " << f.constData();
            EXPECT_TRUE(f.endsWith(QByteArray(icmsEsperado).rightJustified(9, ' ') + "\r")) << perfil << " " << f.constData();
        }
        const QList<QByteArray> l402 = perfisImprimir(d, 402).linhas();
        EXPECT_EQ(l402[27], QByteArray(82, ' ') + "TARIFA..........: " + c.tarifa + "\r");
    }
    // A rate of 100 or more: refused before the port opens, nothing sent.
    for (const double icms : {100.0, 150.0}) {
        DadosConhecimentoPapel d = perfisDocumento(0);
        d.doc.vendas.Definir(QStringLiteral("ICMS"), icms);
        EXPECT_FALSE(fiscal::TarifaPapel(d.doc.vendas));
        for (const int perfil : {385, 402, 406}) {
            RespostasRoteirizadas respostas;
            const ImpressoPerfil r = perfisImprimir(d, perfil);
            EXPECT_FALSE(r.ok) << perfil;
            EXPECT_FALSE(r.existe) << perfil;
            EXPECT_EQ(respostas.ultimo(), fiscal::MensagemAliquotaTarifa) << perfil;
        }
        // The forms without a tariff print as usual.
        EXPECT_TRUE(perfisImprimir(d, 356).ok);
    }
}

TEST(ConhecimentoPapelPerfis, AeroportoNaColunaDoPagador)
{
    struct Caso {
        const char* pagador;
        const char* aeroporto;
        int coluna;
    };
    // An empty Aeroporto depends on the payer: for the recipient it lands at 105 together with
    // Sim, for the consignee at 123, the column of the sender's Não.
    const Caso casos[] = {{"Destinatário", "Não", 112}, {"Destinatário", "Sim", 105}, {"Destinatário", "", 105},
                          {"Remetente", "Sim", 103}, {"Remetente", "Não", 123}, {"Consignatário", "", 123}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pagador) + " " + c.aeroporto);
        const QList<QByteArray> l = perfisImprimir(perfisCom(0, QString::fromUtf8(c.pagador), QStringLiteral("Aeroporto"),
                                                             QString::fromUtf8(c.aeroporto)),
                                                   427)
                                        .linhas();
        // The amounts block starts after the normal spacing of line 41.
        const int inicio = int(l.size()) - 29;
        ASSERT_GT(inicio, 0);
        const QByteArray linha9 = l[inicio + 8];
        EXPECT_EQ(linha9.indexOf('X') + 1, c.coluna);
        // With exactly one X on the line, the one indexOf found cannot be a letter of some other
        // text, such as the plate XYZ9876.
        EXPECT_EQ(linha9.count('X'), 1);
    }
    // The recipient's form prints the time when it is not midnight.
    DadosConhecimentoPapel meiaNoite = perfisCom(0, QStringLiteral("Destinatário"));
    meiaNoite.doc.vendas.Definir(QStringLiteral("Emissao"), QDateTime(QDate(2023, 6, 15), QTime(0, 0)));
    const QList<QByteArray> semHora = perfisImprimir(meiaNoite, 427).linhas();
    EXPECT_TRUE(semHora[semHora.size() - 5].endsWith(QByteArray(42, ' ') + "15/06/2023\r"));
    const QList<QByteArray> comHora = perfisImprimir(perfisCom(0, QStringLiteral("Destinatário")), 427).linhas();
    EXPECT_TRUE(comHora[comHora.size() - 5].endsWith(QByteArray(42, ' ') + "15/06/2023 14:30:05\r"));
    // For the sender the time stays out even though the document carries 14:30:05, and 40 blanks
    // come before the date, not 42.
    const QList<QByteArray> outro = perfisImprimir(perfisCom(0, QStringLiteral("Remetente")), 427).linhas();
    EXPECT_TRUE(outro[outro.size() - 5].endsWith(QByteArray(40, ' ') + "15/06/2023\r"));
}

// The air-cargo form on a database: the place codes come from the
// registers, looked up with bound values.
#include "core/testsupport/BancoAplicacao.h"
#include "platform/db/Sql.h"
#include "registrations/TabelasCadastros.h"

namespace {
// Gives form 427 the two registers it looks places up in: Orvalis_OrigemDestino leads from a city
// name to a place code and its letters, and Orvalis_TaxaPeso from that place code and a city name
// to the destination's letters.
template <class B>
class ConhecimentoPapelAereo : public coreteste::BancoAplicacao<B> {
protected:
    ConhecimentoPapelAereo() : coreteste::BancoAplicacao<B>({registrations::DeclararTabelasCadastros}) {}
    void SetUp() override
    {
        coreteste::BancoAplicacao<B>::SetUp();
        this->exec(QStringLiteral("INSERT INTO Orvalis_OrigemDestino (Codigo, Sigla, Descricao) "
                                  "VALUES ('001', 'VCP', 'SÃO BERNARDO DO CAMPO')"));
        // Stored with small accented letters, to match a search text in which only plain letters
        // were raised. The doubled quote is how SQL writes one apostrophe.
        this->exec(QStringLiteral("INSERT INTO Orvalis_OrigemDestino (Codigo, Sigla, Descricao) "
                                  "VALUES ('002', 'SDU', 'SãO JOSé D''EL REI')"));
        // Both routes end in CAMPINAS, so only the origin code tells POA from GRU.
        this->exec(QStringLiteral("INSERT INTO Orvalis_TaxaPeso (OrigemCod, DestCod, DestNome) VALUES ('002', 'POA', 'CAMPINAS')"));
        this->exec(QStringLiteral("INSERT INTO Orvalis_TaxaPeso (OrigemCod, DestCod, DestNome) VALUES ('001', 'GRU', 'CAMPINAS')"));
    }
};
TYPED_TEST_SUITE(ConhecimentoPapelAereo, bancoteste::Todos);

TYPED_TEST(ConhecimentoPapelAereo, LugaresEncontradosSaemComoOArquivo)
{
    DadosConhecimentoPapel d = perfisCom(7, QStringLiteral("Destinatário"));
    d.banco = &this->d;
    const ImpressoPerfil r = perfisImprimir(d, 427);
    EXPECT_TRUE(r.ok);
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/conhecimento427_encontrado.prn"));
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(r.bytes, esperado);
    const QList<QByteArray> l = r.linhas();
    // The sender's city leads to place 001, whose letters are VCP, and 001 with CAMPINAS leads to
    // GRU; mixing in the rows of place 002 would bring SDU or POA.
    EXPECT_TRUE(l[30].startsWith(QByteArray(12, ' ') + "VCP" + QByteArray(16, ' ') + "CAMPINAS" + QByteArray(13, ' ') + "GRU"));
    EXPECT_TRUE(l[35].contains("VCP/GRU "));
}

TYPED_TEST(ConhecimentoPapelAereo, CodigosPelaCidadeEPeloBairro)
{
    struct Caso {
        const char* cidadeRemetente;
        const char* cidade;
        const char* origem;
        const char* destino;
    };
    // BEL and CEN are the first three letters of the districts BELA VISTA and CENTRO, used when a
    // place or route is not found. The third case shows that the two codes fall back separately:
    // the origin is found, the destination is not.
    const Caso casos[] = {
        // Only a-z are raised: "São José" becomes "SãO JOSé", which is how the second place is stored.
        {"São José d'El Rei", "CAMPINAS", "SDU", "POA"},
        {"são bernardo do campo", "CAMPINAS", "BEL", "CEN"},   // "ã" stays small: not found
        {"SÃO BERNARDO DO CAMPO", "JUNDIAÍ", "VCP", "CEN"},    // place found, no route to this city
        {"SANTOS", "CAMPINAS", "BEL", "CEN"},                  // no place: no route asked either
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cidadeRemetente);
        Registro v = perfisDocumento().doc.vendas;
        v.Definir(QStringLiteral("CidadeRemetente"), QString::fromUtf8(c.cidadeRemetente));
        v.Definir(QStringLiteral("Cidade"), QString::fromUtf8(c.cidade));
        const fiscal::CodigosAereos r = fiscal::BuscarCodigosAereos(&this->d, v);
        EXPECT_EQ(r.origem, QString::fromUtf8(c.origem));
        EXPECT_EQ(r.destino, QString::fromUtf8(c.destino));
    }
}

TYPED_TEST(ConhecimentoPapelAereo, ErroDoBancoParaDepoisDaLinha12)
{
    // Cached statements on this connection are released first, since a database may refuse to drop
    // a table that a prepared statement still uses.
    db::sql::dropCache(this->d.connectionName());
    // Only the route table goes. The sender's city must still be found, because without a place no
    // route is queried and no error would occur.
    db::sql::execDirect(this->d, QStringLiteral("DROP TABLE Orvalis_TaxaPeso"));
    DadosConhecimentoPapel d = perfisCom(2, QStringLiteral("Remetente"));
    d.banco = &this->d;
    RespostasRoteirizadas respostas;
    const ImpressoPerfil r = perfisImprimir(d, 427);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(respostas.textos().isEmpty());
    // Lines 1 to 12 went out whole; nothing after them.
    const QByteArray esperado = dadosteste::Ler(QStringLiteral(TEST_DATA_DIR "/conhecimento427_encontrado.prn"));
    ASSERT_FALSE(esperado.isEmpty());
    // Length of the first 12 lines with their line feeds. The reference file is for the recipient
    // with seven invoices and this run for the sender with two, so the comparison relies on those
    // lines depending on neither.
    const qsizetype fimLinha12 = [&] {
        qsizetype p = -1;
        for (int i = 0; i < 12; ++i) p = esperado.indexOf('\n', p + 1);
        return p + 1;
    }();
    EXPECT_EQ(r.bytes, esperado.left(fimLinha12));
}

}  // namespace
