import { mountPage } from '../shared/mount';

mountPage(<div style={{ position: 'fixed', inset: 0, background: '#000' }} />);
