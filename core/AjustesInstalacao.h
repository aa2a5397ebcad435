#pragma once
// The installation's settings: every key of the ini file "Brivanta.ini" and
// the two folders of the path file, in one object. Each key's section, name
// and default are written once, in the key table (Chaves()), and read only
// here.
//
// The keys the main window reads at start-up (the back-end, the databases'
// paths and users, the text printer, the cheque settings, the stock cut-off)
// hold for the whole run: the databases were connected with them. Every
// other key is read again whenever the file has changed since the last read,
// so a setting corrected while the program runs is seen by its next use, and
// a counter another window or workstation advanced is read afresh.
//
// Tests change values for one scope with InstalacaoTemporaria.
#include "platform/textprint/PortaImpressora.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <span>

namespace config {

struct AjustesInstalacao {
    // Every key at its default: what an installation without an ini file has.
    AjustesInstalacao();

    // --- read at start-up --------------------------------------------------
    // [BDados]
    QString TipoBancoDados;   // Tipo: "Standard", "Interbase" or "MSSQL"
    QString Caminho, Caminho2, Caminho3;
    QString NomeAlias, NomeAlias2;
    QString UltimoEstoque;    // short date text; written back at start-up
    QString ImpressoraDOS;    // the text printer, and the default of the other printers
    int TipoCheque;
    int CopiasCheque;
    QString UsuarioInterbase, UsuarioMSSQL;
    // [Quorel]
    QString Embalagem;
    // The path file "dados/Caminho.cfg": line 3, line 4.
    QString CaminhoRemessa, CaminhoRetorno;

    // --- read at each use ----------------------------------------------------
    // [BDados] database backup and support upload
    std::optional<QString> CaminhoBackup;   // absent: each use has its own meaning, below
    QString CaminhoBackupLocal;             // empty: "Backup" in the working folder
    QString Sistema;
    QString BaixaAutomaticaTitulosVendidos;
    // [BDados] photo folders
    QString CaminhoFotoProduto, CaminhoFotoVendedor1, CaminhoFotoVendedor2, CaminhoFotoProdutos;
    // [BDados] printers
    std::optional<QString> ImpressoraBoleto;   // absent: see ImpressoraDeBoletos()
    std::optional<QString> ImpressoraCheque;   // the cash book's cheques; see ImpressoraDeCheques()
    QString COMImpressoraCheque;
    // [BDados] fiscal documents
    QString CTe, TipoCTe;
    QString Certificado;                    // written back by the certificate choice
    QString LoteNFE, LoteMDFE, LoteNFSE;    // batch counters, written back
    QString CaminhoNfe;
    QString BibliotecaCTe, EnderecoQRCodeCTe;
    QString BibliotecaMDFe, EnderecoQRCodeMDFe;
    QString MDFeProduto, MDFeEAN, MDFeNCM;
    QString NfSe, TipoNFSe, BibliotecaNFSe, IntervaloConsultaNFSe, LogoNFSe;
    // [BDados] receivables, bank files, exports
    QString SepararChequeCAR;
    QString SequencialSafra, SequencialBicbanco;
    QString PastaExportacao;
    // [Quorel]
    QString ProdutoAutomatico, ProdutosDigito, CNPJObrigatorio;
    QString DataCadastroClienteAutomatico, CentroCustosCadastro;
    QString ViasReciboCAR;
    std::optional<QString> ImpressoraChequePrevisoes;   // [Quorel] ImpressoraCheque: the forecasts' cheques
    QString LoteAutomaticoProducao, InventarioLote;
    QString SequencialEdifarma;             // the next Edifarma file, written back
    QString PerfilPorCNPJ, CNPJDescricaoPeloInicio;
    QString CNPJLoteCaixa060, CodigoEmpresaDaycoval, CNPJRemessaContratosPorEmissao;
    // [Vendas]
    QString LogoComprovante;
    std::optional<QString> LogoComprovanteDANFE;   // see LogoDANFE()
    QString AceiteDuplicataFatura, AceiteDuplicataFatura362, LocalEmissaoDuplicata, PastaLogosBancos;
    QString DescontoDuplicata;
    QString ImpressoraVenda;
    QString Impressora;                     // printer index of the settlement's copy
    QString CFOP1, CFOP2;
    // [EMail] (the password lives in the user's secrets file; see SenhaNoArquivoIni)
    QString EMailSmtp, EMailUserID, EMailAutenticar, EMailSSL, EMailPorta, EMailArquivoCA;
    QString EMailPaginaAgendamento;
    // [PortasImpressora]: every key is a port name.
    textprint::MapaPortas PortasImpressora;

    // --- keys whose default is another key's value -----------------------------
    // (kept absent when the file lacks them, so the other key's value counts
    // as it stands when they are used)
    QString ImpressoraDeCheques() const;            // [BDados] ImpressoraCheque, else ImpressoraDOS
    QString ImpressoraDeChequesPrevisoes() const;   // [Quorel] ImpressoraCheque, else ImpressoraDOS
    QString LogoDANFE() const;                      // LogoComprovanteDANFE, else LogoComprovante

    // --- keys whose default depends on who reads them ------------------------
    // The slip printer: in the freight document and settlement windows
    // [BDados] ImpressoraBoleto defaults to ImpressoraDOS; in the contracts
    // window to [Vendas] ImpressoraVenda.
    QString ImpressoraDeBoletos() const;
    QString ImpressoraDeBoletosContratos() const;
    // The backup folder: the backup command and the fiscal folder take a
    // missing key as "Inválido" (not configured), the start-up backup as
    // "Erro", the support upload as "Vazio" (no backup wanted).
    QString CaminhoBackupComando() const;
    QString CaminhoBackupAutomatico() const;
    QString CaminhoBackupSuporte() const;
};

// How a key is read.
enum class Leitura {
    Partida,   // once, at start-up
    Uso,       // again whenever the file has changed
};

// One key of the ini file, its default and where its value goes (one of
// texto, inteiro, opcional; none for a password of an older installation).
// An opcional key with padraoDe defaults to that key's value; one without it
// has a default of its own per reader (the accessors above).
struct Chave {
    const char* secao;
    const char* nome;
    const char16_t* padrao = nullptr;   // null: padraoDe, or absent (opcional)
    QString AjustesInstalacao::* texto = nullptr;
    int AjustesInstalacao::* inteiro = nullptr;
    std::optional<QString> AjustesInstalacao::* opcional = nullptr;
    QString AjustesInstalacao::* padraoDe = nullptr;   // the default is the value read for that key
    Leitura leitura = Leitura::Uso;
    bool segredo = false;   // never held in AjustesInstalacao: SenhaNoArquivoIni
};

// Every key, in the order they are read.
std::span<const Chave> Chaves();
// The key whose value goes to `campo` (messages name its section and name).
const Chave& ChaveDe(QString AjustesInstalacao::* campo);
// The section whose every key is a port name.
inline constexpr const char* SecaoPortasImpressora = textprint::SecaoPortas;

// What this run uses: the defaults before start-up; then what start-up read,
// the keys read at each use refreshed whenever the file has changed.
const AjustesInstalacao& Instalacao();

// A number key's text as a whole number; nullopt when it holds none (the
// reader decides what to tell the user).
std::optional<int> Inteiro(const QString& valor);

// Where the ini file of the installation is (messages name it).
QString CaminhoArquivoIni();

// Reads every key of the ini file of the working folder at once. A file that
// cannot be used (not text, too large) gives *problema and every default; no
// file gives *ausente and every default; a number key that holds no number
// keeps its default, and *erros says which.
struct LeituraIni {
    AjustesInstalacao ajustes;
    QString problema;
    bool ausente = false;
    QStringList erros;
};
LeituraIni LerArquivoIni();

// Start-up hands over what it read: from now on the run's settings, the keys
// read at each use read again from the file whenever it changes.
void IniciarInstalacao(const AjustesInstalacao& lidos);
// Sets the values outright (no file behind them); {} puts the defaults back.
void DefinirInstalacao(const AjustesInstalacao& ajustes);

// Writes one of the keys the program keeps in the file (a batch counter, the
// certificate chosen, a file sequence, the stock cut-off) and the value in
// memory. False, with *erro, when the file could not be written: it stays as
// it was.
bool Gravar(QString AjustesInstalacao::* campo, const QString& valor, QString* erro = nullptr);

// A password an older installation keeps in the ini file ([BDados]
// SenhaInterbase or SenhaMSSQL, [EMail] Senha), read when asked and never
// kept: only the keys the table marks as passwords are answered.
QString SenhaNoArquivoIni(const char* secao, const char* nome);

// Changes the installation's settings for the life of the object and puts
// the previous ones back when it ends; the file is not read meanwhile.
class InstalacaoTemporaria {
public:
    InstalacaoTemporaria();
    ~InstalacaoTemporaria();
    InstalacaoTemporaria(const InstalacaoTemporaria&) = delete;
    InstalacaoTemporaria& operator=(const InstalacaoTemporaria&) = delete;
    // Edit the values through this and call Aplicar().
    AjustesInstalacao* operator->() { return &m_atual; }
    void Aplicar();

private:
    struct Anterior;
    std::unique_ptr<Anterior> m_anterior;
    AjustesInstalacao m_atual;
};

}
