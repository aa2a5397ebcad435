/*
 * Turns the installation's ini file into one record shared by the whole process, and writes single
 * keys back. A key table links each name to its default and to the member that receives it, and
 * lerChaves walks it once for each reading stage. LerArquivoIni reads both stages and
 * IniciarInstalacao installs the result; after that, Instalacao checks the file's stamp at each
 * call and rereads only the keys of use when it has changed. Gravar updates file and memory
 * together, while InstalacaoTemporaria saves the state and puts it back. Password keys never enter
 * the record and are read on demand.
 */
#include "core/AjustesInstalacao.h"

#include "core/Configuracao.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/stat.h>

namespace config {

namespace {

using A = AjustesInstalacao;
// Marks the keys that recarregar leaves alone: a change to them on disk is not taken up by a
// running program, which keeps the values installed at start-up.
constexpr Leitura P = Leitura::Partida;

// Every key of the ini file: section, name, default, where it goes.
const Chave kChaves[] = {
    // [BDados], read at start-up
    {.secao = "BDados", .nome = "Tipo", .padrao = u"Standard", .texto = &A::TipoBancoDados, .leitura = P},
    {.secao = "BDados", .nome = "Caminho", .padrao = u"C:\\Sistemas\\Dados", .texto = &A::Caminho, .leitura = P},
    {.secao = "BDados", .nome = "Caminho2", .texto = &A::Caminho2, .padraoDe = &A::Caminho, .leitura = P},
    {.secao = "BDados", .nome = "Caminho3", .texto = &A::Caminho3, .padraoDe = &A::Caminho, .leitura = P},
    {.secao = "BDados", .nome = "NomeAlias", .padrao = u"Confeccao2", .texto = &A::NomeAlias, .leitura = P},
    {.secao = "BDados", .nome = "NomeAlias2", .padrao = u"Confeccao3", .texto = &A::NomeAlias2, .leitura = P},
    {.secao = "BDados", .nome = "UltimoEstoque", .padrao = u"01/01/1980", .texto = &A::UltimoEstoque, .leitura = P},
    {.secao = "BDados", .nome = "ImpressoraDOS", .padrao = u"Lpt1", .texto = &A::ImpressoraDOS, .leitura = P},
    {.secao = "Quorel", .nome = "Embalagem", .padrao = u"Sim", .texto = &A::Embalagem, .leitura = P},
    {.secao = "BDados", .nome = "TipoCheque", .padrao = u"1", .inteiro = &A::TipoCheque, .leitura = P},
    {.secao = "BDados", .nome = "CopiasCheque", .padrao = u"1", .inteiro = &A::CopiasCheque, .leitura = P},
    {.secao = "BDados", .nome = "UsuarioInterbase", .padrao = u"SYSDBA", .texto = &A::UsuarioInterbase, .leitura = P},
    {.secao = "BDados", .nome = "UsuarioMSSQL", .padrao = u"", .texto = &A::UsuarioMSSQL, .leitura = P},
    {.secao = "BDados", .nome = "SenhaInterbase", .padrao = u"", .leitura = P, .segredo = true},
    {.secao = "BDados", .nome = "SenhaMSSQL", .padrao = u"", .leitura = P, .segredo = true},

    // [BDados]
    {.secao = "BDados", .nome = "CaminhoBackup", .opcional = &A::CaminhoBackup},
    {.secao = "BDados", .nome = "CaminhoBackupLocal", .padrao = u"", .texto = &A::CaminhoBackupLocal},
    {.secao = "BDados", .nome = "Sistema", .padrao = u"Inválido", .texto = &A::Sistema},
    {.secao = "BDados", .nome = "BaixaAutomaticaTitulosVendidos", .padrao = u"Sim", .texto = &A::BaixaAutomaticaTitulosVendidos},
    {.secao = "BDados", .nome = "CaminhoFotoProduto", .padrao = u"Vazio", .texto = &A::CaminhoFotoProduto},
    {.secao = "BDados", .nome = "CaminhoFotoVendedor1", .padrao = u"Vazio", .texto = &A::CaminhoFotoVendedor1},
    {.secao = "BDados", .nome = "CaminhoFotoVendedor2", .padrao = u"Vazio", .texto = &A::CaminhoFotoVendedor2},
    {.secao = "BDados", .nome = "CaminhoFotoProdutos", .padrao = u"", .texto = &A::CaminhoFotoProdutos},
    {.secao = "BDados", .nome = "ImpressoraBoleto", .opcional = &A::ImpressoraBoleto},
    {.secao = "BDados", .nome = "ImpressoraCheque", .opcional = &A::ImpressoraCheque, .padraoDe = &A::ImpressoraDOS},
    {.secao = "BDados", .nome = "COMImpressoraCheque", .padrao = u"COM1", .texto = &A::COMImpressoraCheque},
    {.secao = "BDados", .nome = "CTe", .padrao = u"Não", .texto = &A::CTe},
    {.secao = "BDados", .nome = "TipoCTe", .padrao = u"2", .texto = &A::TipoCTe},
    {.secao = "BDados", .nome = "Certificado", .padrao = u"Inválido", .texto = &A::Certificado},
    {.secao = "BDados", .nome = "LoteNFE", .padrao = u"1", .texto = &A::LoteNFE},
    {.secao = "BDados", .nome = "LoteMDFE", .padrao = u"1", .texto = &A::LoteMDFE},
    {.secao = "BDados", .nome = "LoteNFSE", .padrao = u"1", .texto = &A::LoteNFSE},
    {.secao = "BDados", .nome = "CaminhoNfe", .padrao = u"Vazio", .texto = &A::CaminhoNfe},
    {.secao = "BDados", .nome = "BibliotecaCTe", .padrao = u"Local", .texto = &A::BibliotecaCTe},
    {.secao = "BDados", .nome = "EnderecoQRCodeCTe", .padrao = u"https://nfe.fazenda.sp.gov.br/CTeConsulta/qrCode",
     .texto = &A::EnderecoQRCodeCTe},
    {.secao = "BDados", .nome = "BibliotecaMDFe", .padrao = u"Local", .texto = &A::BibliotecaMDFe},
    {.secao = "BDados", .nome = "EnderecoQRCodeMDFe", .padrao = u"https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode",
     .texto = &A::EnderecoQRCodeMDFe},
    {.secao = "BDados", .nome = "MDFeProduto", .padrao = u"DIVERSO", .texto = &A::MDFeProduto},
    {.secao = "BDados", .nome = "MDFeEAN", .padrao = u"7899009080365", .texto = &A::MDFeEAN},
    {.secao = "BDados", .nome = "MDFeNCM", .padrao = u"82054000", .texto = &A::MDFeNCM},
    {.secao = "BDados", .nome = "NfSe", .padrao = u"Não", .texto = &A::NfSe},
    {.secao = "BDados", .nome = "TipoNFSe", .padrao = u"2", .texto = &A::TipoNFSe},
    {.secao = "BDados", .nome = "BibliotecaNFSe", .padrao = u"Local", .texto = &A::BibliotecaNFSe},
    {.secao = "BDados", .nome = "IntervaloConsultaNFSe", .padrao = u"3", .texto = &A::IntervaloConsultaNFSe},
    {.secao = "BDados", .nome = "LogoNFSe", .padrao = u"", .texto = &A::LogoNFSe},
    {.secao = "BDados", .nome = "SepararChequeCAR", .padrao = u"Não", .texto = &A::SepararChequeCAR},
    {.secao = "BDados", .nome = "SequencialSafra", .padrao = u"0", .texto = &A::SequencialSafra},
    {.secao = "BDados", .nome = "SequencialBicbanco", .padrao = u"0", .texto = &A::SequencialBicbanco},
    {.secao = "BDados", .nome = "PastaExportacao", .padrao = u"", .texto = &A::PastaExportacao},

    // [Quorel]
    {.secao = "Quorel", .nome = "ProdutoAutomatico", .padrao = u"Não", .texto = &A::ProdutoAutomatico},
    {.secao = "Quorel", .nome = "ProdutosDigito", .padrao = u"4", .texto = &A::ProdutosDigito},
    {.secao = "Quorel", .nome = "CNPJObrigatorio", .padrao = u"Sim", .texto = &A::CNPJObrigatorio},
    {.secao = "Quorel", .nome = "DataCadastroClienteAutomatico", .padrao = u"Sim", .texto = &A::DataCadastroClienteAutomatico},
    {.secao = "Quorel", .nome = "CentroCustosCadastro", .padrao = u"Sim", .texto = &A::CentroCustosCadastro},
    {.secao = "Quorel", .nome = "ViasReciboCAR", .padrao = u"2", .texto = &A::ViasReciboCAR},
    {.secao = "Quorel", .nome = "ImpressoraCheque", .opcional = &A::ImpressoraChequePrevisoes, .padraoDe = &A::ImpressoraDOS},
    {.secao = "Quorel", .nome = "LoteAutomaticoProducao", .padrao = u"Não", .texto = &A::LoteAutomaticoProducao},
    {.secao = "Quorel", .nome = "InventarioLote", .padrao = u"Não", .texto = &A::InventarioLote},
    {.secao = "Quorel", .nome = "SequencialEdifarma", .padrao = u"1", .texto = &A::SequencialEdifarma},
    {.secao = "Quorel", .nome = "PerfilPorCNPJ", .padrao = u"", .texto = &A::PerfilPorCNPJ},
    {.secao = "Quorel", .nome = "CNPJDescricaoPeloInicio", .padrao = u"", .texto = &A::CNPJDescricaoPeloInicio},
    {.secao = "Quorel", .nome = "CNPJLoteCaixa060", .padrao = u"", .texto = &A::CNPJLoteCaixa060},
    {.secao = "Quorel", .nome = "CodigoEmpresaDaycoval", .padrao = u"", .texto = &A::CodigoEmpresaDaycoval},
    {.secao = "Quorel", .nome = "CNPJRemessaContratosPorEmissao", .padrao = u"", .texto = &A::CNPJRemessaContratosPorEmissao},

    // [Vendas]
    {.secao = "Vendas", .nome = "LogoComprovante", .padrao = u"Vazio", .texto = &A::LogoComprovante},
    {.secao = "Vendas", .nome = "LogoComprovanteDANFE", .opcional = &A::LogoComprovanteDANFE, .padraoDe = &A::LogoComprovante},
    {.secao = "Vendas", .nome = "AceiteDuplicataFatura",
     .padrao = u"Recebemos a exatidão desta duplicata de venda mercantil na importância acima, que pagarei à Pirovena "
               u"Transportes de Carga e Logística, ou a sua ordem na praça e vencimento indicado.",
     .texto = &A::AceiteDuplicataFatura},
    {.secao = "Vendas", .nome = "AceiteDuplicataFatura362", .padrao = u"", .texto = &A::AceiteDuplicataFatura362},
    {.secao = "Vendas", .nome = "LocalEmissaoDuplicata", .padrao = u"", .texto = &A::LocalEmissaoDuplicata},
    {.secao = "Vendas", .nome = "PastaLogosBancos", .padrao = u"", .texto = &A::PastaLogosBancos},
    {.secao = "Vendas", .nome = "DescontoDuplicata", .padrao = u"Não", .texto = &A::DescontoDuplicata},
    {.secao = "Vendas", .nome = "ImpressoraVenda", .padrao = u"c:\\", .texto = &A::ImpressoraVenda},
    {.secao = "Vendas", .nome = "Impressora", .padrao = u"0", .texto = &A::Impressora},
    {.secao = "Vendas", .nome = "CFOP1", .padrao = u"", .texto = &A::CFOP1},
    {.secao = "Vendas", .nome = "CFOP2", .padrao = u"", .texto = &A::CFOP2},

    // [EMail]
    {.secao = "EMail", .nome = "Smtp", .padrao = u"Vazio", .texto = &A::EMailSmtp},
    {.secao = "EMail", .nome = "UserID", .padrao = u"Vazio", .texto = &A::EMailUserID},
    {.secao = "EMail", .nome = "Senha", .padrao = u"Vazio", .segredo = true},
    {.secao = "EMail", .nome = "Autenticar", .padrao = u"Não", .texto = &A::EMailAutenticar},
    {.secao = "EMail", .nome = "SSL", .padrao = u"Não", .texto = &A::EMailSSL},
    {.secao = "EMail", .nome = "Porta", .padrao = u"25", .texto = &A::EMailPorta},
    {.secao = "EMail", .nome = "ArquivoCA", .padrao = u"", .texto = &A::EMailArquivoCA},
    {.secao = "EMail", .nome = "PaginaAgendamento", .padrao = u"", .texto = &A::EMailPaginaAgendamento},
};

QString texto(const char* s) { return QString::fromLatin1(s); }
// A row without a default gives a null string.
QString padraoTexto(const Chave& c) { return c.padrao ? QString::fromUtf16(c.padrao) : QString(); }

}  // namespace

// Kept by a test's temporary values, so outside the file's own namespace.
// When the file was last seen: a change of any of these means it changed.
struct Carimbo {
    // Tells a missing file from an empty one. A missing file leaves the whole stamp at its
    // defaults, so two looks at a missing file compare equal and cause no reread.
    bool existe = false;
    qint64 tamanho = 0;
    // The nanoseconds tell apart two writes within the same second that leave the same size.
    qint64 segundos = 0, nanos = 0;
    // The inode number: a file replaced by renaming another over it is noticed even when size and
    // time agree.
    quint64 no = 0;
    // Defaulted, so a member added to the stamp joins the comparison by itself.
    bool operator==(const Carimbo&) const = default;
};

namespace {

// A stat that fails for whatever reason counts as a missing file.
Carimbo carimbo(const QString& caminho)
{
    struct stat st {};
    Carimbo c;
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return c;
    c.existe = true;
    c.tamanho = st.st_size;
    c.segundos = st.st_mtim.tv_sec;
    c.nanos = st.st_mtim.tv_nsec;
    c.no = st.st_ino;
    return c;
}

// The keys of `quais` from the file's sections into `a` (a key the file
// lacks takes its default); the number keys that hold no number keep theirs.
void lerChaves(AjustesInstalacao& a, const IniFile& ini, Leitura quais, QStringList* erros)
{
    // Section and key names are matched without regard to case: "TIPOCHEQUE" in the file is found
    // for the table's "TipoCheque".
    QHash<QString, QHash<QString, QString>> secoes;   // names in lower case
    for (const char* s : {"BDados", "Quorel", "Vendas", "EMail"}) {
        QHash<QString, QString>& chaves = secoes[texto(s).toLower()];
        // When two names differ only in case, the later one replaces the earlier.
        for (const auto& [chave, valor] : ini.ReadSection(texto(s))) chaves.insert(chave.toLower(), valor);
    }
    // The order of the table matters: padraoDe copies a member that must be filled already. With
    // Caminho "D:\Dados" and no Caminho2 in the file, Caminho2 becomes "D:\Dados" because the row
    // of Caminho comes first.
    for (const Chave& c : kChaves) {
        // Passwords are skipped here, which is what keeps them out of every copy of the record.
        if (c.leitura != quais || c.segredo) continue;
        // The reference keeps the returned hash alive to the end of this pass, as the iterator
        // below points into it.
        const QHash<QString, QString>& chaves = secoes.value(texto(c.secao).toLower());
        const auto lido = chaves.constFind(texto(c.nome).toLower());
        const bool tem = lido != chaves.cend();
        // An optional member keeps "not in the file" apart from "there but empty". padraoDe is not
        // applied here; the accessors such as ImpressoraDeCheques pick the fallback when asked.
        if (c.opcional) {
            a.*c.opcional = tem ? std::optional<QString>(*lido) : std::nullopt;
        } else if (c.texto) {
            // A key present but empty keeps its empty value; the defaults are for absent keys
            // only.
            a.*c.texto = tem ? *lido : c.padraoDe ? a.*c.padraoDe : padraoTexto(c);
        } else if (c.inteiro) {
            bool ok = false;
            // Blanks around the number are accepted: " 3 " gives 3. For TipoCheque, "abc", an
            // empty value or a number too large for an int gives the default 1, and an entry in
            // the error list when the caller passed one.
            const int n = (tem ? *lido : padraoTexto(c)).trimmed().toInt(&ok);
            a.*c.inteiro = ok ? n : padraoTexto(c).toInt();
            if (!ok && erros)
                *erros << QStringLiteral("Valor inválido \"%1\" na chave %2 da seção [%3] do arquivo \"%4\": informe um "
                                         "número inteiro.")
                              .arg(tem ? *lido : QString(), texto(c.nome), texto(c.secao), QDir::toNativeSeparators(ini.path()));
        }
    }
    // The printer ports have free names and so no rows in the table. They are cleared first, so a
    // port taken out of the file does not linger in memory.
    if (quais == Leitura::Uso) {
        a.PortasImpressora = {};
        for (const auto& [porta, destino] : ini.ReadSection(texto(SecaoPortasImpressora)))
            a.PortasImpressora.Definir(porta, destino);
    }
}

}  // namespace

// The process's single state. InstalacaoTemporaria copies and restores it whole, so a member added
// here is covered too.
struct Estado {
    AjustesInstalacao atual;
    // While it is empty, Instalacao serves memory alone and never looks at the disk.
    QString arquivo;        // set by start-up: the keys read at each use come from it
    // The stamp at the last read; any difference from the file's present stamp triggers a reread.
    Carimbo visto;
    int temporarias = 0;    // while a test's values hold, the file is not read
    QList<AjustesInstalacao*> emEdicao;   // the values the open temporaries are editing
};

namespace {

// Created at the first call, already holding the defaults, so code that runs before start-up has
// read the file still gets usable values.
Estado& estado()
{
    static Estado e;
    return e;
}

void recarregar(Estado& e)
{
    const IniFile ini(e.arquivo);
    e.visto = carimbo(e.arquivo);
    // Begins with the current values, because the pass below fills only the keys of use. If both
    // Caminho and CaminhoNfe changed on disk, only CaminhoNfe changes in memory.
    AjustesInstalacao novos = e.atual;
    // A file that cannot be read gives every reader its defaults, as a missing one does.
    if (ini.Problema().isEmpty()) lerChaves(novos, ini, Leitura::Uso, nullptr);
    else lerChaves(novos, IniFile(QString()), Leitura::Uso, nullptr);
    // Replaces the contents in place: references handed out by Instalacao stay valid but show the
    // new values.
    e.atual = std::move(novos);
}

}

// Runs both stages on a file without keys, so every member with a table default gets it and the
// defaults are kept in one place. For example, TipoCheque starts as 1 and Caminho2 equals Caminho.
AjustesInstalacao::AjustesInstalacao()
{
    const IniFile nenhum{QString()};
    lerChaves(*this, nenhum, Leitura::Partida, nullptr);
    lerChaves(*this, nenhum, Leitura::Uso, nullptr);
}

// The fallback is chosen at the call, so it follows the present ImpressoraDOS. A key present but
// empty is returned empty, without falling back.
QString AjustesInstalacao::ImpressoraDeCheques() const { return ImpressoraCheque.value_or(ImpressoraDOS); }
QString AjustesInstalacao::ImpressoraDeChequesPrevisoes() const { return ImpressoraChequePrevisoes.value_or(ImpressoraDOS); }
QString AjustesInstalacao::LogoDANFE() const { return LogoComprovanteDANFE.value_or(LogoComprovante); }
QString AjustesInstalacao::ImpressoraDeBoletos() const { return ImpressoraBoleto.value_or(ImpressoraDOS); }
// The same key as ImpressoraDeBoletos with another fallback: when it is absent and the rest is at
// its defaults, contracts get "c:\" and the other slips "Lpt1".
QString AjustesInstalacao::ImpressoraDeBoletosContratos() const { return ImpressoraBoleto.value_or(ImpressoraVenda); }
// This and the next two read one key but answer its absence with different words. Those words are
// markers, not folders, so a caller must test for the word of the function it calls.
QString AjustesInstalacao::CaminhoBackupComando() const { return CaminhoBackup.value_or(QStringLiteral("Inválido")); }
QString AjustesInstalacao::CaminhoBackupAutomatico() const { return CaminhoBackup.value_or(QStringLiteral("Erro")); }
QString AjustesInstalacao::CaminhoBackupSuporte() const { return CaminhoBackup.value_or(QStringLiteral("Vazio")); }

std::span<const Chave> Chaves() { return kChaves; }

// Finds the row by the member it fills. It works for plain text members only: numbers, optional
// members and passwords have no text member in their rows. Asking for one without a row is a
// programming error and ends the process.
const Chave& ChaveDe(QString AjustesInstalacao::* campo)
{
    for (const Chave& c : kChaves)
        if (c.texto == campo) return c;
    qFatal("ChaveDe: a field without a key");
}

// The whole text must be a number, apart from blanks at the ends: " 25 " gives 25, while "25a", an
// empty text and 99999999999 give nothing.
std::optional<int> Inteiro(const QString& valor)
{
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString CaminhoArquivoIni() { return QDir(PastaTrabalho()).filePath(NomeArquivoIni); }

// Reads without touching the shared state; the values take effect only when passed to
// IniciarInstalacao. A file with a problem returns at once, with the defaults and no list of
// errors.
LeituraIni LerArquivoIni()
{
    LeituraIni r;
    const IniFile ini(CaminhoArquivoIni());
    r.problema = ini.Problema();
    if (!r.problema.isEmpty()) return r;
    // A missing file is reported apart from a problem: the reading goes on and yields defaults.
    r.ausente = !ini.exists();
    lerChaves(r.ajustes, ini, Leitura::Partida, &r.erros);
    lerChaves(r.ajustes, ini, Leitura::Uso, &r.erros);
    return r;
}

// The result refers to the shared record, and a later call may refill it. Copy it when several
// values must stay consistent across other calls.
const AjustesInstalacao& Instalacao()
{
    Estado& e = estado();
    // Costs one stat for each call once start-up has set the file. A deleted file also changes the
    // stamp, and the keys of use then return to their defaults.
    if (!e.arquivo.isEmpty() && e.temporarias == 0 && carimbo(e.arquivo) != e.visto) recarregar(e);
    return e.atual;
}

// Takes values already read, and stamps the file so that the next Instalacao does not read it
// again while it stays unchanged.
void IniciarInstalacao(const AjustesInstalacao& lidos)
{
    Estado& e = estado();
    e.atual = lidos;
    e.arquivo = CaminhoArquivoIni();
    e.visto = carimbo(e.arquivo);
}

void DefinirInstalacao(const AjustesInstalacao& ajustes)
{
    Estado& e = estado();
    e.atual = ajustes;
    // Without a file name no reread can overwrite the given values; they hold until replaced, or
    // until Gravar sets one of them.
    e.arquivo.clear();
}

// Takes plain text members only, as ChaveDe does. The file is written first: when that fails, the
// record in memory is left as it was.
bool Gravar(QString AjustesInstalacao::* campo, const QString& valor, QString* erro)
{
    const Chave& c = ChaveDe(campo);
    // The path is worked out anew instead of taken from the state, so the key reaches the disk
    // even after DefinirInstalacao has cleared the file name.
    IniFile ini(CaminhoArquivoIni());
    if (!ini.WriteString(texto(c.secao), texto(c.nome), valor, erro)) return false;
    Estado& e = estado();
    // What others wrote meanwhile comes in with this key.
    if (!e.arquivo.isEmpty() && e.temporarias == 0) recarregar(e);
    // Needed even after the reread, which skips start-up keys, and when no reread took place. It
    // comes last so that the reread cannot put back an older value.
    e.atual.*campo = valor;
    // A test's later edits start from what the program wrote.
    for (AjustesInstalacao* a : e.emEdicao) a->*campo = valor;
    return true;
}

// Opens the file at each call and keeps nothing in memory, so a password changed on disk is seen
// at once. Section and name must match the table's spelling exactly, capitals included.
QString SenhaNoArquivoIni(const char* secao, const char* nome)
{
    for (const Chave& c : kChaves)
        if (c.segredo && qstrcmp(c.secao, secao) == 0 && qstrcmp(c.nome, nome) == 0)
            return IniFile(CaminhoArquivoIni()).ReadString(texto(secao), texto(nome), padraoTexto(c));
    // Only a pair not marked as a password gets here: a debug build stops, a release build returns
    // a null string.
    Q_ASSERT(!"not a password of the key table");
    return {};
}

// The full state from before the temporary, including the file name, the stamp and the count of
// open temporaries.
struct InstalacaoTemporaria::Anterior {
    Estado estado;
};

InstalacaoTemporaria::InstalacaoTemporaria() : m_anterior(new Anterior{estado()}), m_atual(Instalacao())
{
    // Raised only after the old state was copied, so restoring the copy also lowers the count.
    // While it is above zero, neither Instalacao nor Gravar rereads the file.
    ++estado().temporarias;
    estado().emEdicao.append(&m_atual);
}

// Puts back everything at once, so nested temporaries must end in the reverse order of their
// creation. The old stamp returns too: if the file changed meanwhile, the next Instalacao with no
// temporary open rereads it.
InstalacaoTemporaria::~InstalacaoTemporaria()
{
    m_anterior->estado.emEdicao.removeAll(&m_atual);
    estado() = m_anterior->estado;
}

// Edits to the temporary's values have no effect until this call. It copies the whole record,
// which is why Gravar also writes its value into the open temporaries: otherwise a later call here
// would undo it.
void InstalacaoTemporaria::Aplicar() { estado().atual = m_atual; }

}
