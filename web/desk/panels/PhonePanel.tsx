// "Controle pelo celular": the QR code and address phones use to reach the stage server.
import { useEffect, useState } from 'react';
import { stageServerInfo, type StageServerInfo } from '../../bridge/native';
import { Panel } from './Panel';

/** The SVG element of the QR answer, without the XML prolog. */
function svgDe(qr: string): string {
  const i = qr.indexOf('<svg');
  return i >= 0 ? qr.slice(i) : '';
}

export function PhonePanel() {
  const [info, setInfo] = useState<StageServerInfo | null>(null);
  useEffect(() => {
    let vivo = true;
    void stageServerInfo().then((i) => vivo && setInfo(i));
    return () => {
      vivo = false;
    };
  }, []);
  return (
    <Panel id="celular" title="Controle pelo celular" summary={info?.ativo ? 'QR code e endereço' : 'palco desligado'}>
      <p className="dica">
        Aponte a câmera do celular. Ele entra pela rede local — sem internet e sem passar por servidor nenhum.
      </p>
      {info?.qr && (
        <div
          className="celular-qr"
          aria-label="QR code do controle"
          dangerouslySetInnerHTML={{ __html: svgDe(info.qr) }}
        />
      )}
      {info?.endereco && <code className="celular-endereco">{info.endereco}</code>}
    </Panel>
  );
}
